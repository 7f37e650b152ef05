#include "backup/aes_key_pool.h"

#include <algorithm>
#include <exception>

namespace quillav {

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
}

void AesKeyPool::PrepareFresh(std::size_t count) {
    std::vector<AesSalt> salts(count);
    std::generate(salts.begin(), salts.end(), RandomAesSalt);
    const std::lock_guard lock(mutex_);
    for (const AesSalt& salt : salts) {
        Queue(salt, true);
    }
    StartWorkers();
}

void AesKeyPool::Prefetch(const std::vector<AesSalt>& salts) {
    const std::lock_guard lock(mutex_);
    for (const AesSalt& salt : salts) {
        if (!known_.contains(salt) && !underWay_.contains(salt)) {
            Queue(salt, false);
        }
    }
    StartWorkers();
}

void AesKeyPool::DropPrefetch() {
    const std::lock_guard lock(mutex_);
    std::erase_if(queue_, [this](const std::pair<AesSalt, bool>& job) {
        if (!job.second) {
            underWay_.erase(job.first);
        }
        return !job.second;
    });
    changed_.notify_all();
}

void AesKeyPool::Queue(const AesSalt& salt, bool fresh) {
    queue_.emplace_back(salt, fresh);
    underWay_.insert(salt);
    freshUnderWay_ += fresh ? 1 : 0;
    changed_.notify_one();
}

// One worker per core: the thread that writes the archive shares the cores with them, and waits
// for a key only when the workers are behind.
void AesKeyPool::StartWorkers() {
    if (!workers_.empty() || queue_.empty()) {
        return;
    }
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned index = 0; index < cores; ++index) {
        workers_.emplace_back([this] { Work(); });
    }
}

void AesKeyPool::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) {
            return;
        }
        const auto [salt, fresh] = queue_.front();
        queue_.pop_front();
        lock.unlock();
        std::exception_ptr failure;
        WinZipAesKeys keys;
        try {
            keys = DeriveWinZipAesKeys(password_, salt);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        underWay_.erase(salt);
        freshUnderWay_ -= fresh ? 1 : 0;
        // a failed derivation is done again by whoever needs it, and fails there
        if (!failure) {
            Remember(keys);
            if (fresh) {
                freshReady_.push_back(keys);
            }
        }
        changed_.notify_all();
    }
}

void AesKeyPool::Remember(const WinZipAesKeys& keys) {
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
    changed_.wait(lock, [this] { return !freshReady_.empty() || freshUnderWay_ == 0; });
    if (freshReady_.empty()) {
        lock.unlock();
        const AesSalt salt = RandomAesSalt();
        lock.lock();
        return DeriveHere(salt, lock);
    }
    const WinZipAesKeys keys = freshReady_.front();
    freshReady_.pop_front();
    return keys;
}

WinZipAesKeys AesKeyPool::KeysFor(const AesSalt& salt) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !underWay_.contains(salt); });
    if (const auto found = known_.find(salt); found != known_.end()) {
        return found->second;
    }
    return DeriveHere(salt, lock);
}

}  // namespace quillav
