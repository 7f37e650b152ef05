#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "backup/winzip_aes.h"

namespace quillav {

// The key derivations of a run's encrypted entries (about a millisecond each, one per entry),
// done on worker threads at low priority while the run downloads, writes and reads, and each
// remembered for the run: the verification of an entry just written finds its key here instead
// of deriving it a second time. A derivation is a pure function of password and salt, so a
// remembered key is exactly the one a new derivation would give.
//
// Bounds: at most kFreshAhead keys wait unused, and at most kRemembered keys are kept (about
// 140 bytes each); entries beyond them have their keys derived again when they are read.
class AesKeyPool {
  public:
    static constexpr std::size_t kFreshAhead = 16384;
    static constexpr std::size_t kRemembered = 262144;

    explicit AesKeyPool(std::string password);
    ~AesKeyPool();
    AesKeyPool(const AesKeyPool&) = delete;
    AesKeyPool& operator=(const AesKeyPool&) = delete;

    const std::string& Password() const { return password_; }

    // Lets the workers prepare keys for up to `count` new entries in all (fresh random salts);
    // a smaller count than before changes nothing.
    void PrepareFresh(std::size_t count);
    // Starts deriving the keys of entries already in an archive, in the order they are needed.
    void Prefetch(const std::vector<AesSalt>& salts);
    // Drops the prefetched salts no worker has begun with (a check that stopped early).
    void DropPrefetch();

    // Keys with a salt no entry of this run had: a prepared one, or one derived now.
    WinZipAesKeys TakeFresh();
    // The keys for `salt`: remembered, awaited when under way, or derived now.
    WinZipAesKeys KeysFor(const AesSalt& salt);

  private:
    bool FreshDue() const;
    bool FreshComing() const;
    void StartWorkers();
    void Work();
    void DeriveFresh(std::unique_lock<std::mutex>& lock);
    void DerivePrefetched(std::unique_lock<std::mutex>& lock);
    void Remember(const WinZipAesKeys& keys);
    WinZipAesKeys DeriveHere(const AesSalt& salt, std::unique_lock<std::mutex>& lock);

    std::string password_;  // wiped with the pool, as its derived keys are
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<AesSalt> prefetch_;
    std::set<AesSalt> underWay_;  // prefetched, not derived yet
    std::map<AesSalt, WinZipAesKeys> known_;
    std::size_t freshWanted_ = 0;  // not begun yet
    std::size_t freshBusy_ = 0;    // being derived
    std::size_t freshPlanned_ = 0;
    std::deque<WinZipAesKeys> freshReady_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace quillav
