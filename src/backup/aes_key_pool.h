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
// done on worker threads on the other cores while the archive is written and read, and each
// remembered for the run: the verification of an entry just written finds its key here instead
// of deriving it a second time. A derivation is a pure function of password and salt, so a
// remembered key is exactly the one a new derivation would give.
//
// At most kRemembered keys are kept (about 140 bytes each); the entries beyond them have their
// keys derived again when they are read.
class AesKeyPool {
  public:
    static constexpr std::size_t kRemembered = 262144;

    explicit AesKeyPool(std::string password);
    ~AesKeyPool();
    AesKeyPool(const AesKeyPool&) = delete;
    AesKeyPool& operator=(const AesKeyPool&) = delete;

    const std::string& Password() const { return password_; }

    // Starts deriving keys for `count` new entries (fresh random salts).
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
    void Queue(const AesSalt& salt, bool fresh);
    void StartWorkers();
    void Work();
    void Remember(const WinZipAesKeys& keys);
    WinZipAesKeys DeriveHere(const AesSalt& salt, std::unique_lock<std::mutex>& lock);

    const std::string password_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::pair<AesSalt, bool>> queue_;  // salt, fresh
    std::set<AesSalt> underWay_;                  // queued or being derived
    std::map<AesSalt, WinZipAesKeys> known_;
    std::deque<WinZipAesKeys> freshReady_;
    std::size_t freshUnderWay_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace quillav
