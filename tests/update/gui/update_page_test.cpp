#include "update/gui/update_page.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "shell/program_version.h"
#include "shell/working_folders.h"

using quillav::UpdatePage;

namespace {

// A page with its own network access, recording what it would open.
struct PageRig {
    explicit PageRig(quillav::SettingsStore& store) : page(store) {
        page.SetInstallerOpener([this](const QString& file) {
            QFile opened(file);
            QVERIFY(opened.open(QIODevice::ReadOnly));
            openedBytes = opened.readAll();
            openedFiles << file;
        });
    }
    QString Text(const char* name) { return page.findChild<QLabel*>(name)->text(); }
    QWidget* Child(const char* name) { return page.findChild<QWidget*>(name); }
    bool Shown(const char* name) { return !Child(name)->isHidden(); }
    bool ResultShown() { return Shown("RzLabelResult"); }

    UpdatePage page;
    QSignalSpy balloons{&page, &UpdatePage::BalloonRequested};
    QSignalSpy header{&page, &UpdatePage::VersionLabelChanged};
    QSignalSpy left{&page, &UpdatePage::Left};
    QStringList openedFiles;
    QByteArray openedBytes;
};

QByteArray Sha256Hex(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QByteArray Installer(int size) {
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 131) % 251);
    }
    return bytes;
}

const QString kOwnVersion =
    QString::fromStdString(quillav::VersionText(quillav::GetProgramVersion()));

}  // namespace

class UpdatePageTest : public QObject {
    Q_OBJECT
  private:
    QTemporaryDir dir_;
    QProcess server_;
    int port_ = 0;
    QSslConfiguration systemTrust_;
    std::unique_ptr<quillav::SettingsStore> store_;

    QString Address(const QString& path) const {
        return QStringLiteral("https://127.0.0.1:%1/%2").arg(port_).arg(path);
    }
    void Serve(const QString& name, const QByteArray& bytes) {
        QFile file(dir_.filePath("server/www/" + name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void UseAddresses(const QString& updateFile, const QString& installer) {
        quillav::SettingsKey key = store_->CreateKey(quillav::kProductKey);
        key.WriteString("UpdateFileURL", updateFile.toStdString());
        key.WriteString("UpdateInstallerURL", installer.toStdString());
    }
    // An update file naming `version`, the installer's size and, unless empty, its checksum.
    void ServeUpdateFile(const QString& version, const QByteArray& installer,
                         const QByteArray& checksum) {
        QByteArray file = "; Quillaverendorix\r\n[data full]\r\nVersion=" + version.toLatin1() +
                          "\r\nSize=" + QByteArray::number(installer.size() / 1024) + " KB\r\n";
        if (!checksum.isEmpty()) {
            file += "SHA256=" + checksum + "\r\n";
        }
        Serve("update.ini", file);
        Serve("setup.deb", installer);
    }
    QString InstallerFile() const {
        return QString::fromStdString(quillav::SettleWorkingFolders(*store_).appDataPath +
                                      "quillaverendorix-update.deb");
    }
    void CheckAndWait(PageRig& rig) {
        rig.page.StartCheck();
        QTRY_VERIFY_WITH_TIMEOUT(rig.ResultShown(), 20000);
    }

  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        for (const char* name : {"home", "config", "data", "runtime", "tmp"}) {
            QVERIFY(QDir(dir_.path()).mkpath(name));
        }
        QFile::setPermissions(dir_.filePath("runtime"), QFileDevice::ReadOwner |
                                                            QFileDevice::WriteOwner |
                                                            QFileDevice::ExeOwner);
        qputenv("HOME", dir_.filePath("home").toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", dir_.filePath("config").toLocal8Bit());
        qputenv("XDG_DATA_HOME", dir_.filePath("data").toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", dir_.filePath("runtime").toLocal8Bit());
        qputenv("TMPDIR", dir_.filePath("tmp").toLocal8Bit());
        qputenv("QUILLAV_SETTINGS", dir_.filePath("settings.db").toLocal8Bit());
        store_ =
            std::make_unique<quillav::SettingsStore>(dir_.filePath("settings.db").toStdString());

        server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server_.start("python3", {HTTPS_UPDATE_SERVER, dir_.filePath("server")});
        QVERIFY(server_.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(server_.canReadLine(), 30000);
        const QByteArray line = server_.readLine().trimmed();
        QVERIFY2(line.startsWith("PORT "), line.constData());
        port_ = line.mid(5).toInt();

        // The test authority is trusted by this process only.
        systemTrust_ = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusting = systemTrust_;
        trusting.setCaCertificates(systemTrust_.caCertificates() +
                                   QSslCertificate::fromPath(dir_.filePath("server/ca.pem")));
        QSslConfiguration::setDefaultConfiguration(trusting);
    }

    void cleanupTestCase() {
        server_.kill();
        server_.waitForFinished();
    }

    void newerVersionIsShownAndOfferedForDownload_data() {
        QTest::addColumn<bool>("windowShown");
        QTest::newRow("window hidden: balloon") << false;
        QTest::newRow("window shown: no balloon") << true;
    }
    void newerVersionIsShownAndOfferedForDownload() {
        QFETCH(bool, windowShown);
        const QByteArray installer = Installer(8192);
        ServeUpdateFile("9.999", installer, Sha256Hex(installer));
        UseAddresses(Address("update.ini"), Address("setup.deb"));
        PageRig rig(*store_);
        QCOMPARE(rig.Text("pageTitle"), QStringLiteral("Update-Assistent"));
        QCOMPARE(rig.Text("RzLabelCurrentVersion"), QStringLiteral("wird ermittelt..."));
        if (windowShown) {
            rig.page.show();
            QVERIFY(QTest::qWaitForWindowExposed(&rig.page));
        }
        CheckAndWait(rig);

        QCOMPARE(rig.Text("RzLabelCurrentVersion"), kOwnVersion);
        QCOMPARE(rig.Text("RzLabelAvailableVersion"), QStringLiteral("9.999"));
        QCOMPARE(rig.Text("RzLabelResult"),
                 QStringLiteral("Es ist eine neuere Version verfügbar!"));
        QCOMPARE(rig.Text("RzLabelUpdateCommand"),
                 QStringLiteral("Bitte klicken Sie auf \"Download\", um die neue Version "
                                "herunterzuladen."));
        QVERIFY(rig.Shown("RzBorderUpdateCommand"));
        QVERIFY(rig.Shown("RzBmpButtonDownload"));
        QVERIFY(!rig.Shown("RzProgressBarDownload"));
        QCOMPARE(rig.header.count(), 1);
        QCOMPARE(rig.header[0][0].toString(), QStringLiteral("       Neue Version verfügbar!"));
        QCOMPARE(rig.balloons.count(), windowShown ? 0 : 1);
        if (!windowShown) {
            QCOMPARE(rig.balloons[0][0].toString(), QStringLiteral("Quillaverendorix"));
            QCOMPARE(rig.balloons[0][1].toString(),
                     QStringLiteral("Es ist eine neuere Version verfügbar!"));
        }
        QFile log(dir_.filePath("server/requests.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray requests = log.readAll();
        QVERIFY(requests.contains("Referer: Quillaverendorix - Update Wizard"));
        QVERIFY(requests.contains("Accept: */*"));
        QVERIFY(requests.contains("Cache-Control: no-cache"));
    }

    void noNewerVersion_data() {
        QTest::addColumn<QString>("version");
        QTest::newRow("same") << kOwnVersion;
        QTest::newRow("older") << QStringLiteral("0.000");
    }
    void noNewerVersion() {
        QFETCH(QString, version);
        const QByteArray installer = Installer(4096);
        ServeUpdateFile(version, installer, Sha256Hex(installer));
        UseAddresses(Address("update.ini"), Address("setup.deb"));
        PageRig rig(*store_);
        CheckAndWait(rig);
        QCOMPARE(rig.Text("RzLabelAvailableVersion"), version);
        QCOMPARE(rig.Text("RzLabelResult"),
                 QStringLiteral("Derzeit ist keine neuere Version verfügbar!"));
        QVERIFY(!rig.Shown("RzBmpButtonDownload"));
        QVERIFY(!rig.Shown("RzBorderUpdateCommand"));
        QCOMPARE(rig.header.count(), 0);
        QCOMPARE(rig.balloons.count(), 0);
    }

    void failedCheck_data() {
        QTest::addColumn<QString>("scenario");
        QTest::newRow("server down") << "down";
        QTest::newRow("file missing") << "404";
        QTest::newRow("plain http") << "http";
        QTest::newRow("untrusted certificate") << "untrusted";
        QTest::newRow("data marker on the last line") << "marker";
    }
    void failedCheck() {
        QFETCH(QString, scenario);
        // A sound file, so that only the scenario's fault can fail the check.
        const QByteArray installer = Installer(4096);
        ServeUpdateFile("9.999", installer, Sha256Hex(installer));
        if (scenario == "marker") {
            Serve("update.ini", "a\r\nb\r\n[data full]\r\n");
        }
        QString address = Address("update.ini");
        if (scenario == "down") {
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            address = QStringLiteral("https://127.0.0.1:%1/update.ini").arg(closed.serverPort());
        } else if (scenario == "404") {
            address = Address("nothing.ini");
        } else if (scenario == "http") {
            address = QStringLiteral("http://127.0.0.1:%1/update.ini").arg(port_);
        }
        UseAddresses(address, Address("setup.deb"));
        const QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
        if (scenario == "untrusted") {
            QSslConfiguration::setDefaultConfiguration(systemTrust_);
        }
        PageRig rig(*store_);
        CheckAndWait(rig);
        QSslConfiguration::setDefaultConfiguration(trusting);

        QCOMPARE(rig.Text("RzLabelCurrentVersion"), QStringLiteral("Fehlgeschlagen."));
        QCOMPARE(rig.Text("RzLabelAvailableVersion"), QStringLiteral("Fehlgeschlagen."));
        QCOMPARE(rig.Text("RzLabelResult"),
                 QStringLiteral("Die Ermittlung der Version ist fehlgeschlagen."));
        QVERIFY(!rig.Shown("RzBmpButtonDownload"));
        QCOMPARE(rig.header.count(), 0);
        QCOMPARE(rig.balloons.count(), 0);
    }

    void withoutChecksumTheInstallerIsNotOffered() {
        ServeUpdateFile("9.999", Installer(4096), {});
        UseAddresses(Address("update.ini"), Address("setup.deb"));
        PageRig rig(*store_);
        CheckAndWait(rig);
        QCOMPARE(rig.Text("RzLabelAvailableVersion"), QStringLiteral("9.999"));
        QVERIFY(rig.Text("RzLabelUpdateCommand").contains("keine Prüfsumme"));
        QVERIFY(!rig.Shown("RzBmpButtonDownload"));
    }

    void downloadShowsProgressAndOpensTheCheckedInstaller() {
        const QByteArray installer = Installer(64 * 1024);
        ServeUpdateFile("9.999", installer, Sha256Hex(installer));
        UseAddresses(Address("update.ini"), Address("slow/setup.deb"));
        QFile::remove(InstallerFile());
        QFile stale(InstallerFile());
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("an older download");
        stale.close();

        PageRig rig(*store_);
        CheckAndWait(rig);
        auto* progress = rig.page.findChild<QProgressBar*>("RzProgressBarDownload");
        QSignalSpy values(progress, &QProgressBar::valueChanged);
        QTest::mouseClick(rig.page.findChild<QPushButton*>("RzBmpButtonDownload"), Qt::LeftButton);
        QVERIFY(rig.Shown("RzProgressBarDownload"));
        QTRY_COMPARE_WITH_TIMEOUT(rig.openedFiles.size(), 1, 30000);

        QCOMPARE(rig.openedFiles[0], InstallerFile());
        QCOMPARE(rig.openedBytes, installer);
        bool between = false;
        for (const QList<QVariant>& value : values) {
            between = between || (value[0].toInt() > 0 && value[0].toInt() < 100);
        }
        QVERIFY2(between, "a value between 0 and 100 was shown");
        QCOMPARE(values.last()[0].toInt(), 100);
    }

    void failedDownloadLeavesNoFile_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("rightChecksum");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("text");
        const QString failed = QStringLiteral("Der Download der neuen Version ist fehlgeschlagen.");
        QTest::newRow("checksum mismatch")
            << 8192 << false << "setup.deb"
            << QStringLiteral(
                   "Die Prüfsumme des heruntergeladenen Installationspakets stimmt "
                   "nicht. Die Datei wurde gelöscht.");
        QTest::newRow("2200 bytes") << 2200 << true << "setup.deb" << failed;
        QTest::newRow("not found") << 8192 << true << "nothing.deb" << failed;
        QTest::newRow("plain http") << 8192 << true << "http" << failed;
    }
    void failedDownloadLeavesNoFile() {
        QFETCH(int, size);
        QFETCH(bool, rightChecksum);
        QFETCH(QString, path);
        QFETCH(QString, text);
        const QByteArray installer = Installer(size);
        ServeUpdateFile("9.999", installer,
                        rightChecksum ? Sha256Hex(installer) : Sha256Hex("something else"));
        UseAddresses(Address("update.ini"),
                     path == "http" ? QStringLiteral("http://127.0.0.1:%1/setup.deb").arg(port_)
                                    : Address(path));
        PageRig rig(*store_);
        CheckAndWait(rig);
        QTest::mouseClick(rig.page.findChild<QPushButton*>("RzBmpButtonDownload"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(rig.Text("RzLabelResult"), text, 30000);
        QVERIFY(!rig.Shown("RzProgressBarDownload"));
        QVERIFY(!QFile::exists(InstallerFile()));
        QVERIFY(rig.openedFiles.isEmpty());
        QVERIFY(rig.page.findChild<QPushButton*>("RzBmpButtonDownload")->isEnabled());
    }

    void cancelStopsTheDownloadAtOnce() {
        const QByteArray installer = Installer(1024 * 1024);
        ServeUpdateFile("9.999", installer, Sha256Hex(installer));
        UseAddresses(Address("update.ini"), Address("slow/setup.deb"));
        PageRig rig(*store_);
        CheckAndWait(rig);
        QTest::mouseClick(rig.page.findChild<QPushButton*>("RzBmpButtonDownload"), Qt::LeftButton);
        auto* progress = rig.page.findChild<QProgressBar*>("RzProgressBarDownload");
        QTRY_VERIFY_WITH_TIMEOUT(progress->value() > 0, 30000);

        QTest::mouseClick(rig.page.findChild<QPushButton*>("RzBmpButtonUpdateCancel"),
                          Qt::LeftButton);
        QVERIFY(!rig.Shown("RzProgressBarDownload"));
        QVERIFY(!rig.Shown("RzBmpButtonDownload"));
        QCOMPARE(rig.left.count(), 1);
        QVERIFY(!QFile::exists(InstallerFile()));
        QCOMPARE(rig.Text("RzLabelResult"),
                 QStringLiteral("Es ist eine neuere Version verfügbar!"));
        QTest::qWait(200);  // nothing of the aborted transfer arrives afterwards
        QVERIFY(rig.openedFiles.isEmpty());
        QVERIFY(!QFile::exists(InstallerFile()));
    }

    void startupCheckOnlyWhenSwitchedOn() {
        const QByteArray installer = Installer(4096);
        ServeUpdateFile(kOwnVersion, installer, Sha256Hex(installer));
        UseAddresses(Address("update.ini"), Address("setup.deb"));
        store_->CreateKey(quillav::kProductKey).WriteBool("CheckForUpdates", false);
        PageRig off(*store_);
        QVERIFY(!off.page.StartStartupCheck());
        store_->CreateKey(quillav::kProductKey).WriteBool("CheckForUpdates", true);
        PageRig on(*store_);
        QVERIFY(on.page.StartStartupCheck());
        QTRY_VERIFY_WITH_TIMEOUT(on.ResultShown(), 20000);
        QCOMPARE(on.Text("RzLabelResult"),
                 QStringLiteral("Derzeit ist keine neuere Version verfügbar!"));
    }
};

QTEST_MAIN(UpdatePageTest)
#include "update_page_test.moc"
