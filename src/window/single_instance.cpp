/*
 * Decides per user which process is the first instance and lets later starts reach it. The lock
 * taken in BecomeFirst picks the winner, which then listens on a socket in the same private
 * folder. A later start calls SendShowRequest, which sends "show" to that socket; Serve answers
 * "ok" and emits ShowRequested. Both sides build the path with RuntimeFolder and SocketPath, so
 * they meet at the same socket.
 */
#include "window/single_instance.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QThread>

namespace quillav {
namespace {

// Each failed try waits up to 100 ms to connect and then sleeps 100 ms, so 30 tries span up to
// about 30 × 200 ms = 6 s.
constexpr int kConnectTries = 30;  // the first instance may still be starting
constexpr int kTryPauseMs = 100;
constexpr int kWriteWaitMs = 2000;
const QByteArray kShowRequest = QByteArrayLiteral("show\n");

// A folder only this user may enter; it is created when missing.
bool IsPrivateFolder(const QByteArray& path) {
    ::mkdir(path.constData(), 0700);
    // The mkdir result is ignored because an existing folder is fine. lstat rather than stat makes
    // a symlink in its place fail S_ISDIR. Any group or other bit fails the check: a folder with
    // mode 0755 gives 0755 & 077 = 055.
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

}  // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::Serve);
}

QString SingleInstance::RuntimeFolder() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    // The runtime folder itself must pass the same check before the subfolder inside it is
    // trusted.
    if (!runtime.isEmpty() && IsPrivateFolder(runtime)) {
        const QByteArray folder = runtime + "/quillav";
        if (IsPrivateFolder(folder)) {
            return QString::fromLocal8Bit(folder);
        }
    }
    // Keyed by uid, so uid 1000 gives /tmp/quillav-1000. If another user already owns that path,
    // the owner check fails and the result is empty.
    const QByteArray fallback = "/tmp/quillav-" + QByteArray::number(::getuid());
    return IsPrivateFolder(fallback) ? QString::fromLocal8Bit(fallback) : QString();
}

QString SingleInstance::SocketPath(const QString& folder) {
    return folder + QStringLiteral("/Quillaverendorix.socket");
}

bool SingleInstance::BecomeFirst() {
    const QString folder = RuntimeFolder();
    // Without a private folder there is no lock and no server, so this start counts as first.
    if (folder.isEmpty()) {
        return true;
    }
    lock_ = RunLock::TryAcquire(folder.toStdString(), "Quillaverendorix");
    // An empty optional means another process holds the lock. lock_ keeps the lock held for the
    // life of this object.
    if (!lock_) {
        return false;
    }
    const QString socket = SocketPath(folder);
    QLocalServer::removeServer(socket);  // we hold the lock: whatever is there is stale
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    server_.listen(socket);
    return true;
}

bool SingleInstance::SendShowRequest() {
    const QString folder = RuntimeFolder();
    if (folder.isEmpty()) {
        return false;
    }
    // Retried because the first instance may already hold the lock but not yet be listening.
    for (int attempt = 0; attempt < kConnectTries; ++attempt) {
        QLocalSocket socket;
        socket.connectToServer(SocketPath(folder));
        if (socket.waitForConnected(kTryPauseMs)) {
            socket.write(kShowRequest);
            const bool sent = socket.waitForBytesWritten(kWriteWaitMs);
            // The result does not depend on the reply; waiting only gives the server time to read
            // before the socket closes.
            socket.waitForReadyRead(kWriteWaitMs);  // the answer, so the request is taken in
            return sent;
        }
        QThread::msleep(kTryPauseMs);
    }
    return false;
}

void SingleInstance::Serve() {
    // A single newConnection signal can stand for several clients, so every pending connection is
    // taken.
    while (QLocalSocket* client = server_.nextPendingConnection()) {
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        connect(client, &QLocalSocket::readyRead, this, [this, client] {
            // Any data that contains "show" counts as a request. The client is disconnected after
            // any read, whether or not it asked.
            if (client->readAll().contains("show")) {
                client->write("ok\n");
                client->flush();
                emit ShowRequested();
            }
            client->disconnectFromServer();
        });
    }
}

}  // namespace quillav
