#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <optional>

#include "platform/run_lock.h"

namespace quillav {

// One program per user. A lock file decides which process is the first instance; the first
// listens on a local socket beside it, and a later start only asks it there to show its
// window. Both live in a folder private to the user ($XDG_RUNTIME_DIR/quillav, else
// /tmp/quillav-<uid>), so no other user can ask or answer.
class SingleInstance : public QObject {
    Q_OBJECT
  public:
    explicit SingleInstance(QObject* parent = nullptr);

    // The folder of the lock and the socket, created 0700; empty when no private folder can
    // be had (then every start is a first instance).
    static QString RuntimeFolder();
    static QString SocketPath(const QString& folder);

    // Takes the lock. The first instance removes a socket left by a process that was killed
    // and listens; false means another instance runs.
    bool BecomeFirst();
    // A later start: asks the first instance to show its window. Whether it did is not checked
    // beyond the socket accepting the request.
    static bool SendShowRequest();

  signals:
    void ShowRequested();

  private:
    void Serve();

    std::optional<RunLock> lock_;
    QLocalServer server_;
};

}  // namespace quillav
