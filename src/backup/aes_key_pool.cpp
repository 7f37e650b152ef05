/*
 * Derives WinZip-AES keys for one password on background threads, one per core, started by the
 * first PrepareFresh or Prefetch. Writers call PrepareFresh to have keys with random salts derived
 * ahead and TakeFresh to take them. Readers call Prefetch with the salts they will meet and
 * KeysFor for each one, waiting while that salt is under way. All state is guarded by mutex_, and
 * changed_ wakes workers and waiters alike; each derivation runs with the lock released. The
 * destructor stops and joins the workers, then wipes the password.
 */
#include "backup/aes_key_pool.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

#include "platform/secret_text.h"

namespace quillav {
namespace {

// The workers yield to the thread that downloads, writes and keeps the window going: they use
// what it leaves of the cores.
void LowerThisThreadsPriority() {
    // Nice value 10 applies to the calling thread only, since it is given the thread's id.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
}

}  // namespace

AesKeyPool::AesKeyPool(std::string password) : password_(std::move(password)) {}

AesKeyPool::~AesKeyPool() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& worker : workers_) {
        worker.join();
    }
    WipeSecret(password_);
}

void AesKeyPool::PrepareFresh(std::size_t count) {
    const std::lock_guard lock(mutex_);
    // count is a running total. PrepareFresh(5) followed by PrepareFresh(8) asks for three more
    // keys, and a smaller count adds none.
    if (count > freshPlanned_) {
        freshWanted_ += count - freshPlanned_;
        freshPlanned_ = count;
        StartWorkers();
        changed_.notify_all();
    }
}

void AesKeyPool::Prefetch(const std::vector<AesSalt>& salts) {
    const std::lock_guard lock(mutex_);
    for (const AesSalt& salt : salts) {
        // A salt already known or already queued is not queued a second time.
        if (!known_.contains(salt) && underWay_.insert(salt).second) {
            prefetch_.push_back(salt);
        }
    }
    StartWorkers();
    changed_.notify_all();
}

// Only salts still queued are dropped; one a worker is deriving stays under way until it finishes.
void AesKeyPool::DropPrefetch() {
    const std::lock_guard lock(mutex_);
    for (const AesSalt& salt : prefetch_) {
        underWay_.erase(salt);
    }
    prefetch_.clear();
    changed_.notify_all();
}

bool AesKeyPool::FreshDue() const {
    // At most kFreshAhead keys are ready or being derived at any one time.
    return freshWanted_ > 0 && freshReady_.size() + freshBusy_ < kFreshAhead;
}

bool AesKeyPool::FreshComing() const {
    return freshBusy_ > 0 || freshWanted_ > 0;
}

// One worker per core.
void AesKeyPool::StartWorkers() {
    if (!workers_.empty()) {
        return;
    }
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned index = 0; index < cores; ++index) {
        workers_.emplace_back([this] { Work(); });
    }
}

void AesKeyPool::Work() {
    LowerThisThreadsPriority();
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !prefetch_.empty() || FreshDue(); });
        if (stopping_) {
            return;
        }
        // a prefetched key is awaited by a reader; fresh ones are wanted later
        if (!prefetch_.empty()) {
            DerivePrefetched(lock);
        } else {
            DeriveFresh(lock);
        }
        changed_.notify_all();
    }
}

// A failed derivation (out of memory) is done again by whoever needs the key, and fails there.
void AesKeyPool::DerivePrefetched(std::unique_lock<std::mutex>& lock) {
    const AesSalt salt = prefetch_.front();
    prefetch_.pop_front();
    lock.unlock();
    try {
        const WinZipAesKeys keys = DeriveWinZipAesKeys(password_, salt);
        lock.lock();
        Remember(keys);
    } catch (...) {
        if (!lock.owns_lock()) {
            lock.lock();
        }
    }
    // The salt leaves underWay_ even after a failure, so a waiting KeysFor wakes and derives the
    // key itself.
    underWay_.erase(salt);
}

void AesKeyPool::DeriveFresh(std::unique_lock<std::mutex>& lock) {
    --freshWanted_;
    ++freshBusy_;
    lock.unlock();
    try {
        const WinZipAesKeys keys = DeriveWinZipAesKeys(password_, RandomAesSalt());
        lock.lock();
        Remember(keys);
        freshReady_.push_back(keys);
    } catch (...) {
        if (!lock.owns_lock()) {
            lock.lock();
        }
    }
    // Lowered even after a failure, so that TakeFresh stops waiting and derives a key itself once
    // none is coming.
    --freshBusy_;
}

void AesKeyPool::Remember(const WinZipAesKeys& keys) {
    // Past kRemembered entries, keys are no longer cached, and a later KeysFor derives them again.
    if (known_.size() < kRemembered) {
        known_.emplace(keys.salt, keys);
    }
}

WinZipAesKeys AesKeyPool::DeriveHere(const AesSalt& salt, std::unique_lock<std::mutex>& lock) {
    lock.unlock();
    const WinZipAesKeys keys = DeriveWinZipAesKeys(password_, salt);
    lock.lock();
    Remember(keys);
    return keys;
}

WinZipAesKeys AesKeyPool::TakeFresh() {
    std::unique_lock lock(mutex_);
    // Waits while a fresh key is ready or on its way; if none is coming, one is derived on this
    // thread with a new random salt.
    changed_.wait(lock, [this] { return !freshReady_.empty() || !FreshComing(); });
    if (freshReady_.empty()) {
        lock.unlock();
        const AesSalt salt = RandomAesSalt();
        lock.lock();
        return DeriveHere(salt, lock);
    }
    const WinZipAesKeys keys = freshReady_.front();
    freshReady_.pop_front();
    changed_.notify_all();  // room for one more ahead
    return keys;
}

WinZipAesKeys AesKeyPool::KeysFor(const AesSalt& salt) {
    std::unique_lock lock(mutex_);
    // Waits while a worker derives this salt, so the same key is not derived twice.
    changed_.wait(lock, [&] { return !underWay_.contains(salt); });
    if (const auto found = known_.find(salt); found != known_.end()) {
        return found->second;
    }
    return DeriveHere(salt, lock);
}

}  // namespace quillav
