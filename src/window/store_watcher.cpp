#include "window/store_watcher.h"

#include "platform/settings_store.h"

namespace quillav {
namespace {

// Before the scheduler's next tick, which comes about once a second.
constexpr int kLookMs = 1000;

}  // namespace

StoreWatcher::StoreWatcher(SettingsStore& store, std::function<bool()> mayRefresh, QObject* parent)
    : QObject(parent), store_(store), mayRefresh_(std::move(mayRefresh)) {
    timer_.setInterval(kLookMs);
    timer_.setTimerType(Qt::CoarseTimer);
    connect(&timer_, &QTimer::timeout, this, &StoreWatcher::Check);
}

void StoreWatcher::Start() {
    try {
        seen_ = store_.DataVersion();
    } catch (const StoreError&) {
        seen_.reset();  // the first look that succeeds sets it
    }
    timer_.start();
}

void StoreWatcher::Check() {
    if (!mayRefresh_()) {
        return;
    }
    try {
        const std::int64_t version = store_.DataVersion();
        const bool changed = seen_ && *seen_ != version;
        seen_ = version;
        if (changed) {
            emit Changed();
        }
    } catch (const StoreError&) {
        // A store that cannot be read now is looked at again at the next turn.
    }
}

}  // namespace quillav
