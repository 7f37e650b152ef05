/*
 * Drives the update page against the local HTTPS test server and checks what it shows and does.
 * This covers the version check's labels, the header and balloon signals, the bounds on the update
 * file and its redirects, and the installer download with its progress, checksum, size and
 * free-space checks and cancel. The one server and store live for the whole test case, so each
 * test first serves fresh files and writes new addresses into the store, then builds its page. A
 * check is started and awaited through the result label. A download is started by clicking the
 * download button. Opening the installer is replaced by a callback that records the file and its
 * bytes.
 */
#include "update/gui/update_page.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QStorageInfo>
#include <QTcpServer>
#include <QTest>
#include <chrono>
#include <climits>

#include "shell/program_version.h"
#include "shell/working_folders.h"
#include "update_server_rig.h"

using quillav::UpdatePage;
using namespace quillav::test;

namespace {

// A page with its own network access, recording what it would open.
struct PageRig {
    // The page gets a callback in place of really opening the installer. The callback reads the
    // file at the moment of the call, so openedBytes holds what was on disk when the page handed
    // it over, and openedFiles counts the hand-overs.
    explicit PageRig(quillav::SettingsStore& store)
        : page(store, [this](const QString& file) {
              QFile opened(file);
              QVERIFY(opened.open(QIODevice::ReadOnly));
              openedBytes = opened.readAll();
              openedFiles << file;
          }) {}
    QString Text(const char* name) { return page.findChild<QLabel*>(name)->text(); }
    QWidget* Child(const char* name) { return page.findChild<QWidget*>(name); }
    bool Shown(const char* name) { return !Child(name)->isHidden(); }
    // The result label becoming visible is the sign that a check has ended, whether it succeeded
    // or failed.
    bool ResultShown() { return Shown("RzLabelResult"); }

    // The page must stay declared before the spies: members are built in declaration order, and
    // each spy attaches to the already constructed page.
    UpdatePage page;
    QSignalSpy balloons{&page, &UpdatePage::BalloonRequested};
    QSignalSpy header{&page, &UpdatePage::VersionLabelChanged};
    QSignalSpy left{&page, &UpdatePage::Left};
    QStringList openedFiles;
    QByteArray openedBytes;
};

// The version text of the running program itself; serving it as the available version makes the
// "same" case.
const QString kOwnVersion =
    QString::fromStdString(quillav::VersionText(quillav::GetProgramVersion()));

}  // namespace

class UpdatePageTest : public QObject {
    Q_OBJECT
  private:
    // Shared by every test function, so each one overwrites the served files and the stored
    // addresses before it makes a page.
    UpdateServerRig server_;

    // Waits up to 20 s, which leaves room for the slow and failing scenarios below to reach their
    // result.
    void CheckAndWait(PageRig& rig) {
        rig.page.StartCheck();
        QTRY_VERIFY_WITH_TIMEOUT(rig.ResultShown(), 20000);
    }

  private slots:
    void initTestCase() { server_.Start(); }

    void newerVersionIsShownAndOfferedForDownload_data() {
        // Whether the page is on screen decides the balloon: only a hidden page asks for one.
        QTest::addColumn<bool>("windowShown");
        QTest::newRow("window hidden: balloon") << false;
        QTest::newRow("window shown: no balloon") << true;
    }
    void newerVersionIsShownAndOfferedForDownload() {
        QFETCH(bool, windowShown);
        const QByteArray installer = Installer(8192);
        server_.ServeUpdateFile("9.999", installer, Sha256Hex(installer));
        server_.UseAddresses(server_.Address("update.ini"), server_.Address("setup.deb"));
        PageRig rig(server_.Store());
        QCOMPARE(rig.Text("pageTitle"), QStringLiteral("Update-Assistent"));
        // Before any check the current version label still shows its waiting text.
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
        // Exactly one header change is expected, with the text led by seven spaces as the page
        // emits it.
        QCOMPARE(rig.header[0][0].toString(), QStringLiteral("       Neue Version verfügbar!"));
        QCOMPARE(rig.balloons.count(), windowShown ? 0 : 1);
        if (!windowShown) {
            QCOMPARE(rig.balloons[0][0].toString(), QStringLiteral("Quillaverendorix"));
            QCOMPARE(rig.balloons[0][1].toString(),
                     QStringLiteral("Es ist eine neuere Version verfügbar!"));
        }
        // The check's request must carry these headers; the server's request log is searched as
        // raw text.
        const QByteArray requests = server_.Requests();
        QVERIFY(requests.contains("Referer: Quillaverendorix - Update Wizard"));
        QVERIFY(requests.contains("Accept: */*"));
        QVERIFY(requests.contains("Cache-Control: no-cache"));
    }

    void noNewerVersion_data() {
        QTest::addColumn<QString>("version");
        QTest::newRow("same") << kOwnVersion;
        QTest::newRow("older") << QStringLiteral("0.000");
    }
    // Both an equal and an older served version give the same outcome: no download offer, no
    // header change, no balloon.
    void noNewerVersion() {
        QFETCH(QString, version);
        const QByteArray installer = Installer(4096);
        server_.ServeUpdateFile(version, installer, Sha256Hex(installer));
        server_.UseAddresses(server_.Address("update.ini"), server_.Address("setup.deb"));
        PageRig rig(server_.Store());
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
        server_.ServeUpdateFile("9.999", installer, Sha256Hex(installer));
        if (scenario == "marker") {
            // Overwrites the update file after ServeUpdateFile, so the section marker is its last
            // line with nothing following it.
            server_.Serve("update.ini", "a\r\nb\r\n[data full]\r\n");
        }
        QString address = server_.Address("update.ini");
        if (scenario == "down") {
            // Listening only reserves a free port. The listener is destroyed at the end of this
            // block, so the check then connects to a port where nothing listens.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            address = QStringLiteral("https://127.0.0.1:%1/update.ini").arg(closed.serverPort());
        } else if (scenario == "404") {
            address = server_.Address("nothing.ini");
        } else if (scenario == "http") {
            address = QStringLiteral("http://127.0.0.1:%1/update.ini").arg(server_.Port());
        }
        server_.UseAddresses(address, server_.Address("setup.deb"));
        // The trusting default is saved before the "untrusted" row swaps in the system trust
        // alone. It is restored right after the check, so later tests again trust the test
        // authority.
        const QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
        if (scenario == "untrusted") {
            QSslConfiguration::setDefaultConfiguration(server_.SystemTrust());
        }
        PageRig rig(server_.Store());
        CheckAndWait(rig);
        QSslConfiguration::setDefaultConfiguration(trusting);

        // On a failed check the current version label shows the failure text too, not the
        // program's own version.
        QCOMPARE(rig.Text("RzLabelCurrentVersion"), QStringLiteral("Fehlgeschlagen."));
        QCOMPARE(rig.Text("RzLabelAvailableVersion"), QStringLiteral("Fehlgeschlagen."));
        QCOMPARE(rig.Text("RzLabelResult"),
                 QStringLiteral("Die Ermittlung der Version ist fehlgeschlagen."));
        QVERIFY(!rig.Shown("RzBmpButtonDownload"));
        QCOMPARE(rig.header.count(), 0);
        QCOMPARE(rig.balloons.count(), 0);
    }

    // The update file has a bound in bytes and the check one in time; within them the file is
    // read as before.
    void updateFileBeyondItsBounds_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("padding");
        QTest::addColumn<bool>("read");
        // 64 KiB is the largest update file still read. One byte more fails, both when the server
        // sends a length and when it does not.
        QTest::newRow("exactly 64 KiB") << "update.ini" << 64 * 1024 << true;
        QTest::newRow("one byte more") << "update.ini" << 64 * 1024 + 1 << false;
        QTest::newRow("exactly 64 KiB, without a length")
            << "unsized/update.ini" << 64 * 1024 << true;
        QTest::newRow("one byte more, without a length")
            << "unsized/update.ini" << 64 * 1024 + 1 << false;
        // For these rows padding is 0, so the served file stays as it is and the path alone
        // decides the outcome.
        QTest::newRow("endless") << "endless/update.ini" << 0 << false;
        QTest::newRow("trickling past the deadline") << "trickle/update.ini" << 0 << false;
    }
    void updateFileBeyondItsBounds() {
        QFETCH(QString, path);
        QFETCH(int, padding);
        QFETCH(bool, read);
        const QByteArray installer = Installer(4096);
        server_.ServeUpdateFile("9.999", installer, Sha256Hex(installer));
        QFile file(server_.ServedFile("update.ini"));
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Append));
        if (padding > 0) {
            // Appends ';' until the file is exactly `padding` bytes. For example, with 65536 and a
            // served file of 100 bytes, 65436 bytes are added.
            file.write(QByteArray(padding - file.size(), ';'));
        }
        file.close();
        server_.UseAddresses(server_.Address(path), server_.Address("setup.deb"));
        PageRig rig(server_.Store());
        // A two-second bound lets the trickle row fail well inside CheckAndWait's 20 s.
        rig.page.SetCheckDeadline(std::chrono::seconds(2));
        CheckAndWait(rig);
        QCOMPARE(rig.Text("RzLabelAvailableVersion"),
                 read ? QStringLiteral("9.999") : QStringLiteral("Fehlgeschlagen."));
        QCOMPARE(rig.Text("RzLabelResult"),
                 read ? QStringLiteral("Es ist eine neuere Version verfügbar!")
                      : QStringLiteral("Die Ermittlung der Version ist fehlgeschlagen."));
    }

    // Redirects of the update file and the installer lead to the host first asked only.
    void redirectsStayOnTheSameHost_data() {
        QTest::addColumn<QString>("checkPath");
        QTest::addColumn<QString>("installerPath");
        QTest::addColumn<bool>("followed");
        QTest::newRow("update file, same host") << "redirect/127.0.0.1/update.ini"
                                                << "setup.deb" << true;
        QTest::newRow("update file, other host") << "redirect/localhost/update.ini"
                                                 << "setup.deb" << false;
        QTest::newRow("installer, same host") << "update.ini"
                                              << "redirect/127.0.0.1/setup.deb" << true;
        QTest::newRow("installer, other host") << "update.ini"
                                               << "redirect/localhost/setup.deb" << false;
    }
    void redirectsStayOnTheSameHost() {
        QFETCH(QString, checkPath);
        QFETCH(QString, installerPath);
        QFETCH(bool, followed);
        // Up to a tenth beyond the announced 8 KB is still the installer.
        const QByteArray installer = Installer(8192 + 819);
        server_.ServeUpdateFile("9.999", installer, Sha256Hex(installer));
        server_.UseAddresses(server_.Address(checkPath), server_.Address(installerPath));
        // Only requests from this row count in the final log check.
        server_.ForgetRequests();
        PageRig rig(server_.Store());
        CheckAndWait(rig);
        // "localhost" reaches the same server under a different host name, so a redirect there
        // that was followed would appear in the server's log.
        const bool checkRefused = checkPath.contains("localhost");
        QCOMPARE(rig.Text("RzLabelAvailableVersion"),
                 checkRefused ? QStringLiteral("Fehlgeschlagen.") : QStringLiteral("9.999"));
        if (!checkRefused) {
            QTest::mouseClick(rig.page.findChild<QPushButton*>("RzBmpButtonDownload"),
                              Qt::LeftButton);
            // A hidden progress bar means the download ended, whether or not the file was handed
            // over.
            QTRY_VERIFY_WITH_TIMEOUT(!rig.Shown("RzProgressBarDownload"), 30000);
            QCOMPARE(rig.openedFiles.size(), followed ? 1 : 0);
            if (!followed) {
                QCOMPARE(rig.Text("RzLabelResult"),
                         QStringLiteral("Der Download der neuen Version ist fehlgeschlagen."));
                QVERIFY(!QFile::exists(server_.InstallerFile()));
            }
        }
        // For a refused check the redirect target /update.ini must never be fetched. Otherwise
        // /setup.deb is fetched exactly when the redirect was followed.
        const QByteArray target = checkRefused ? "GET /update.ini\n" : "GET /setup.deb\n";
        QCOMPARE(server_.Requests().contains(target), followed);
    }

    void withoutChecksumTheInstallerIsNotOffered() {
        // An empty checksum leaves the SHA256 line out of the update file.
        server_.ServeUpdateFile("9.999", Installer(4096), {});
        server_.UseAddresses(server_.Address("update.ini"), server_.Address("setup.deb"));
        PageRig rig(server_.Store());
        CheckAndWait(rig);
        QCOMPARE(rig.Text("RzLabelAvailableVersion"), QStringLiteral("9.999"));
        // Only the checksum phrase is matched, not the whole command text.
        QVERIFY(rig.Text("RzLabelUpdateCommand").contains("keine Prüfsumme"));
        QVERIFY(!rig.Shown("RzBmpButtonDownload"));
    }

    void downloadShowsProgressAndOpensTheCheckedInstaller() {
        const QByteArray installer = Installer(64 * 1024);
        server_.ServeUpdateFile("9.999", installer, Sha256Hex(installer));
        // The slow path stretches the transfer so that intermediate progress values are emitted.
        server_.UseAddresses(server_.Address("update.ini"), server_.Address("slow/setup.deb"));
        QFile::remove(server_.InstallerFile());
        // A stale file is left in place; openedBytes equal to the installer later proves it was
        // replaced, not appended to.
        QFile stale(server_.InstallerFile());
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("an older download");
        stale.close();

        PageRig rig(server_.Store());
        CheckAndWait(rig);
        auto* progress = rig.page.findChild<QProgressBar*>("RzProgressBarDownload");
        // The spy is attached before the click so that it sees every value from the start.
        QSignalSpy values(progress, &QProgressBar::valueChanged);
        QTest::mouseClick(rig.page.findChild<QPushButton*>("RzBmpButtonDownload"), Qt::LeftButton);
        QVERIFY(rig.Shown("RzProgressBarDownload"));
        QTRY_COMPARE_WITH_TIMEOUT(rig.openedFiles.size(), 1, 30000);

        QCOMPARE(rig.openedFiles[0], server_.InstallerFile());
        QCOMPARE(rig.openedBytes, installer);
        // At least one value strictly between 0 and 100 must appear, and the last value must be
        // 100.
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
        // 2200 bytes with the right checksum is still refused as too small, and shows the general
        // download failure text.
        QTest::newRow("2200 bytes") << 2200 << true << "setup.deb" << failed;
        QTest::newRow("not found") << 8192 << true << "nothing.deb" << failed;
        // "http" is not a path; it is swapped below for the plain-http address of the installer.
        QTest::newRow("plain http") << 8192 << true << "http" << failed;
        // Announced are 8 KB, so at most 9011 bytes are taken.
        const QString tooLarge = QStringLiteral(
            "Das heruntergeladene Installationspaket ist größer als angekündigt. Der Download "
            "wurde abgebrochen und die Datei gelöscht.");
        // 8192 + 820 = 9012 bytes is announced as 8 KB, one byte past the 9011 bound.
        QTest::newRow("longer than announced") << 8192 + 820 << true << "setup.deb" << tooLarge;
        // The endless path is stopped once it passes the 8 KB announcement's bound of 9011 bytes.
        QTest::newRow("endless") << 8192 << true << "endless/setup.deb" << tooLarge;
    }
    void failedDownloadLeavesNoFile() {
        QFETCH(int, size);
        QFETCH(bool, rightChecksum);
        QFETCH(QString, path);
        QFETCH(QString, text);
        const QByteArray installer = Installer(size);
        server_.ServeUpdateFile("9.999", installer,
                                rightChecksum ? Sha256Hex(installer) : Sha256Hex("something else"));
        server_.UseAddresses(
            server_.Address("update.ini"),
            path == "http" ? QStringLiteral("http://127.0.0.1:%1/setup.deb").arg(server_.Port())
                           : server_.Address(path));
        PageRig rig(server_.Store());
        CheckAndWait(rig);
        QTest::mouseClick(rig.page.findChild<QPushButton*>("RzBmpButtonDownload"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(rig.Text("RzLabelResult"), text, 30000);
        QVERIFY(!rig.Shown("RzProgressBarDownload"));
        QVERIFY(!QFile::exists(server_.InstallerFile()));
        QVERIFY(rig.openedFiles.isEmpty());
        // The download button is enabled again after any failure, so the download can be retried.
        QVERIFY(rig.page.findChild<QPushButton*>("RzBmpButtonDownload")->isEnabled());
    }

    // An update file may announce up to 2^31 - 1 KB, nearly 2 TiB: more than this disk has.
    void noRoomForTheInstallerIsSaidBeforeTheDownload() {
        const QString folder =
            QString::fromStdString(quillav::SettleWorkingFolders(server_.Store()).appDataPath);
        // Computed in 64 bits: 2147483647 KB would overflow 32-bit arithmetic. The test only makes
        // sense where the disk lacks that room.
        if (QStorageInfo(folder).bytesAvailable() >= qint64{INT32_MAX} * 1024) {
            QSKIP("this disk has room for the largest installer an update file can announce");
        }
        const QByteArray installer = Installer(8192);
        server_.ServeUpdateFile("9.999", installer, Sha256Hex(installer));
        // Announces the largest size an update file can hold while the real installer stays small.
        server_.Serve("update.ini",
                      "[data full]\r\nVersion=9.999\r\nSize=2147483647 KB\r\nSHA256=" +
                          Sha256Hex(installer) + "\r\n");
        server_.UseAddresses(server_.Address("update.ini"), server_.Address("setup.deb"));
        PageRig rig(server_.Store());
        CheckAndWait(rig);
        // Forgets the check's own requests, so the final assertion proves that no installer
        // request was ever sent.
        server_.ForgetRequests();
        QTest::mouseClick(rig.page.findChild<QPushButton*>("RzBmpButtonDownload"), Qt::LeftButton);
        // Read right after the click with no waiting: the refusal for lack of room is shown at
        // once.
        const QString text = rig.Text("RzLabelResult");
        QVERIFY2(text.startsWith(QStringLiteral("Im Ordner \"%1\" ist nicht genug Speicherplatz "
                                                "frei: Das Installationspaket braucht ")
                                     .arg(QDir::cleanPath(folder))),
                 qPrintable(text));
        QVERIFY(!rig.Shown("RzProgressBarDownload"));
        QVERIFY(rig.page.findChild<QPushButton*>("RzBmpButtonDownload")->isEnabled());
        QVERIFY(!QFile::exists(server_.InstallerFile()));
        QVERIFY(!server_.Requests().contains("GET /setup.deb"));
    }

    void cancelStopsTheDownloadAtOnce() {
        // One MiB on the slow path keeps the transfer running long enough for the cancel to land
        // mid-download.
        const QByteArray installer = Installer(1024 * 1024);
        server_.ServeUpdateFile("9.999", installer, Sha256Hex(installer));
        server_.UseAddresses(server_.Address("update.ini"), server_.Address("slow/setup.deb"));
        PageRig rig(server_.Store());
        CheckAndWait(rig);
        QTest::mouseClick(rig.page.findChild<QPushButton*>("RzBmpButtonDownload"), Qt::LeftButton);
        auto* progress = rig.page.findChild<QProgressBar*>("RzProgressBarDownload");
        QTRY_VERIFY_WITH_TIMEOUT(progress->value() > 0, 30000);

        QTest::mouseClick(rig.page.findChild<QPushButton*>("RzBmpButtonUpdateCancel"),
                          Qt::LeftButton);
        // Cancel hides both the progress bar and the download button, emits Left once, removes the
        // partial file and restores the newer-version text.
        QVERIFY(!rig.Shown("RzProgressBarDownload"));
        QVERIFY(!rig.Shown("RzBmpButtonDownload"));
        QCOMPARE(rig.left.count(), 1);
        QVERIFY(!QFile::exists(server_.InstallerFile()));
        QCOMPARE(rig.Text("RzLabelResult"),
                 QStringLiteral("Es ist eine neuere Version verfügbar!"));
        // Any data from the aborted transfer that arrived late must neither recreate the file nor
        // hand it over.
        QTest::qWait(200);  // nothing of the aborted transfer arrives afterwards
        QVERIFY(rig.openedFiles.isEmpty());
        QVERIFY(!QFile::exists(server_.InstallerFile()));
    }

    void startupCheckOnlyWhenSwitchedOn() {
        const QByteArray installer = Installer(4096);
        // Serving the program's own version makes the "on" page end with the no-newer-version
        // text.
        server_.ServeUpdateFile(kOwnVersion, installer, Sha256Hex(installer));
        server_.UseAddresses(server_.Address("update.ini"), server_.Address("setup.deb"));
        // The setting is written before each page is made; StartStartupCheck reports whether a
        // check was begun.
        server_.Store().CreateKey(quillav::kProductKey).WriteBool("CheckForUpdates", false);
        PageRig off(server_.Store());
        QVERIFY(!off.page.StartStartupCheck());
        server_.Store().CreateKey(quillav::kProductKey).WriteBool("CheckForUpdates", true);
        PageRig on(server_.Store());
        QVERIFY(on.page.StartStartupCheck());
        QTRY_VERIFY_WITH_TIMEOUT(on.ResultShown(), 20000);
        QCOMPARE(on.Text("RzLabelResult"),
                 QStringLiteral("Derzeit ist keine neuere Version verfügbar!"));
    }
};

QTEST_MAIN(UpdatePageTest)
#include "update_page_test.moc"
