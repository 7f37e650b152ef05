#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

namespace quillav {

// SIGTERM (a service manager, the end of the session) and SIGINT (Ctrl+C in a terminal) end
// the program in order, like "Beenden": the handler only writes a byte into a pipe, and the
// event loop turns it into a signal of this object.
class TerminationSignal : public QObject {
    Q_OBJECT
  public:
    explicit TerminationSignal(QObject* parent = nullptr);
    ~TerminationSignal() override;

  signals:
    void Requested();

  private:
    void Drain();

    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace quillav
