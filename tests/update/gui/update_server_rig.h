#pragma once

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "platform/settings_store.h"
#include "shell/working_folders.h"
#include "update/update_addresses.h"

namespace quillav::test {

inline QByteArray Sha256Hex(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// An installer of `size` bytes whose content shows where a piece went missing.
inline QByteArray Installer(int size) {
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 131) % 251);
    }
    return bytes;
}

// A home of the test program's own (settings, data, runtime and temporary folders below one
// private folder) and the HTTPS update server (https_update_server.py), whose test authority
// this process alone trusts.
class UpdateServerRig {
  public:
    ~UpdateServerRig() {
        server_.kill();
        server_.waitForFinished();
    }

    // From initTestCase: a failure here fails the test case.
    void Start() {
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
        store_ = std::make_unique<SettingsStore>(dir_.filePath("settings.db").toStdString());

        server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server_.start("python3", {HTTPS_UPDATE_SERVER, dir_.filePath("server")});
        QVERIFY(server_.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(server_.canReadLine(), 30000);
        const QByteArray line = server_.readLine().trimmed();
        QVERIFY2(line.startsWith("PORT "), line.constData());
        port_ = line.mid(5).toInt();

        systemTrust_ = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusting = systemTrust_;
        trusting.setCaCertificates(systemTrust_.caCertificates() +
                                   QSslCertificate::fromPath(dir_.filePath("server/ca.pem")));
        QSslConfiguration::setDefaultConfiguration(trusting);
    }

    SettingsStore& Store() { return *store_; }
    int Port() const { return port_; }
    // The trust of the system alone, without the test authority.
    const QSslConfiguration& SystemTrust() const { return systemTrust_; }

    QString Address(const QString& path) const {
        return QStringLiteral("https://127.0.0.1:%1/%2").arg(port_).arg(path);
    }
    QString ServedFile(const QString& name) const { return dir_.filePath("server/www/" + name); }
    void Serve(const QString& name, const QByteArray& bytes) {
        QFile file(ServedFile(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // An update file naming `version`, the installer's size and, unless empty, its checksum, as
    // "update.ini" beside the installer "setup.deb".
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
    void UseAddresses(const QString& updateFile, const QString& installer) {
        SettingsKey key = store_->CreateKey(kProductKey);
        key.WriteString("UpdateFileURL", updateFile.toStdString());
        key.WriteString("UpdateInstallerURL", installer.toStdString());
    }
    QString InstallerFile() const {
        return QString::fromStdString(SettleWorkingFolders(*store_).appDataPath +
                                      kInstallerFileName);
    }

    // Requests from here on; what the server saw before is forgotten.
    void ForgetRequests() { QFile(dir_.filePath("server/requests.log")).resize(0); }
    QByteArray Requests() const {
        QFile log(dir_.filePath("server/requests.log"));
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    }

  private:
    QTemporaryDir dir_;
    QProcess server_;
    int port_ = 0;
    QSslConfiguration systemTrust_;
    std::unique_ptr<SettingsStore> store_;
};

}  // namespace quillav::test
