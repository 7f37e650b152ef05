/*
 * Checks the per-task run lock with forked children: each child stands in for a second process and
 * reports by exit code whether it could take the lock, while the parent holds or releases its own
 * lock.
 */
#include "platform/run_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace quillav {
namespace {

// Whether another process could take the lock right now.
bool OtherProcessGets(const std::filesystem::path& folder, const std::string& key) {
    const pid_t child = fork();
    if (child == 0) {
        // _exit skips destructors, so the exit code is the only result the child passes back: 0 if
        // it got the lock, 1 if not.
        _exit(RunLock::TryAcquire(folder, key) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(RunLock, OneProcessPerTaskWithoutRegardToCase) {
    test::TempDir dir;
    const auto folder = dir / "locks";
    {
        auto lock = RunLock::TryAcquire(folder, "Synchronisations/Web");
        ASSERT_TRUE(lock);
        EXPECT_FALSE(OtherProcessGets(folder, "Synchronisations/Web"));
        // Keys that differ only in letter case name the same lock; another task's key does not.
        EXPECT_FALSE(OtherProcessGets(folder, "synchronisations/WEB"));
        EXPECT_TRUE(OtherProcessGets(folder, "Backups/Web"));
    }
    EXPECT_TRUE(OtherProcessGets(folder, "Synchronisations/Web"));
}

// A process cannot learn its own flock from the system: the lock tells it.
TEST(RunLock, KnowsTheLocksItsProcessHolds) {
    test::TempDir dir;
    const auto folder = dir / "locks";
    {
        auto lock = RunLock::TryAcquire(folder, "Backups-Web");
        ASSERT_TRUE(lock);
        EXPECT_TRUE(RunLock::HeldHere(folder, "backups-WEB"));
        EXPECT_FALSE(RunLock::HeldHere(folder, "Backups-Other"));
        // Moving hands the lock to moved, so resetting the emptied original must not release it.
        const RunLock moved = std::move(*lock);
        lock.reset();
        EXPECT_TRUE(RunLock::HeldHere(folder, "Backups-Web")) << "moved, not released";
    }
    EXPECT_FALSE(RunLock::HeldHere(folder, "Backups-Web"));
}

}  // namespace
}  // namespace quillav
