#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>

namespace quillav {

class SettingsStore;

// Notices what other processes (quillav-cli, a script) commit to the store while the window
// runs: it looks at the store's data version, which only their commits change, about once a
// second, and reports a change only while `mayRefresh` says the window can take it, so that a
// run, the assistant or an open question is never disturbed; a change made meanwhile is
// reported at the first look after they end.
class StoreWatcher : public QObject {
    Q_OBJECT
  public:
    StoreWatcher(SettingsStore& store, std::function<bool()> mayRefresh, QObject* parent = nullptr);

    void Start();
    bool Active() const { return timer_.isActive(); }
    // One look, as the timer takes it; public so that a test can look without waiting.
    void Check();

  signals:
    void Changed();

  private:
    SettingsStore& store_;
    std::function<bool()> mayRefresh_;
    QTimer timer_;
    std::optional<std::int64_t> seen_;
};

}  // namespace quillav
