/*
 * Holds an exclusive flock on one file per task key in a given folder for as long as a RunLock
 * object lives. TryAcquire opens or creates the file and tries the lock without waiting; the
 * object then owns the descriptor, and closing it releases the lock. A mutex-guarded set of held
 * lock files lets HeldHere answer for this process: the constructor adds a file and Release
 * removes it. Moving hands on the descriptor and leaves the source at -1, so only one object
 * closes it.
 */
#include "platform/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <mutex>
#include <set>
#include <system_error>
#include <utility>

#include "platform/ascii_case.h"

namespace quillav {
namespace {

// Task names are ASCII letters, digits and " -._"; case does not make another task.
std::string LockFileName(const std::string& key) {
    // After lowering, every character outside lower-case letters, digits and "-._" becomes "_".
    // For example, "Backup: Foto" gives "backup__foto.lock".
    std::string name;
    for (char c : key) {
        c = AsciiLower(c);
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_') {
            name += c;
        } else {
            name += '_';
        }
    }
    return name + ".lock";
}

std::string LockFileOf(const std::filesystem::path& folder, const std::string& key) {
    // The path is normalised so that the same folder written two ways, such as "a/./b" and "a/b",
    // gives one string in the held set.
    return (folder / LockFileName(key)).lexically_normal().string();
}

// The lock files this process holds: flock cannot tell a process its own locks.
std::mutex heldMutex;
std::set<std::string>& Held() {
    static std::set<std::string> held;
    return held;
}

}  // namespace

std::optional<RunLock> RunLock::TryAcquire(const std::filesystem::path& folder,
                                           const std::string& key) {
    std::error_code ignored;
    // Errors are ignored here; a folder that is still missing makes open fail below, and that
    // throws.
    std::filesystem::create_directories(folder, ignored);
    const std::string file = LockFileOf(folder, key);
    // O_CLOEXEC keeps child processes from inheriting the descriptor, and with it the lock.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw std::system_error(errno, std::generic_category(),
                                "Sperrdatei \"" + file + "\" kann nicht angelegt werden");
    }
    // flock locks belong to the open file, so this also fails when this process already holds the
    // lock through another RunLock. The file itself is left in place.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    return RunLock(fd, file);
}

bool RunLock::HeldHere(const std::filesystem::path& folder, const std::string& key) {
    const std::lock_guard guard(heldMutex);
    return Held().contains(LockFileOf(folder, key));
}

RunLock::RunLock(int fd, std::string file) : fd_(fd), file_(std::move(file)) {
    const std::lock_guard guard(heldMutex);
    Held().insert(file_);
}

// The held set is left alone, because the file stays held and only its owner changes. The source's
// Release does nothing once its fd is -1.
RunLock::RunLock(RunLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), file_(std::move(other.file_)) {}

RunLock& RunLock::operator=(RunLock&& other) noexcept {
    if (this != &other) {
        Release();
        fd_ = std::exchange(other.fd_, -1);
        file_ = std::move(other.file_);
    }
    return *this;
}

RunLock::~RunLock() {
    Release();
}

void RunLock::Release() noexcept {
    if (fd_ >= 0) {
        {
            const std::lock_guard guard(heldMutex);
            // The entry is erased before the close, so HeldHere never reports a lock that has
            // already gone.
            Held().erase(file_);
        }
        ::close(fd_);
        fd_ = -1;
    }
}

}  // namespace quillav
