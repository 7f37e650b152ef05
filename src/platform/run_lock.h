#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quillav {

// Keeps two processes (the window and quillav-cli, or two command lines) from running the same
// task at once and writing the same targets. The lock is an flock on a file in the user's
// application-data folder; the system releases it when the process ends, however it ends.
class RunLock {
  public:
    // The lock for a task, or none when another process holds it. `key` names the task (kind
    // and name, without regard to case).
    static std::optional<RunLock> TryAcquire(const std::filesystem::path& folder,
                                             const std::string& key);
    // Whether this process holds the lock (a second TryAcquire of its own would fail too).
    static bool HeldHere(const std::filesystem::path& folder, const std::string& key);
    RunLock(RunLock&& other) noexcept;
    RunLock& operator=(RunLock&& other) noexcept;
    ~RunLock();

  private:
    RunLock(int fd, std::string file);
    void Release() noexcept;
    int fd_ = -1;
    std::string file_;
};

}  // namespace quillav
