#include "platform/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <system_error>
#include <utility>

#include "platform/ascii_case.h"

namespace quillav {
namespace {

// Task names are ASCII letters, digits and " -._"; case does not make another task.
std::string LockFileName(const std::string& key) {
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

}  // namespace

std::optional<RunLock> RunLock::TryAcquire(const std::filesystem::path& folder,
                                           const std::string& key) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const auto file = folder / LockFileName(key);
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw std::system_error(errno, std::generic_category(),
                                "Sperrdatei \"" + file.string() + "\" kann nicht angelegt werden");
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    return RunLock(fd);
}

RunLock::RunLock(RunLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

RunLock& RunLock::operator=(RunLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

RunLock::~RunLock() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

}  // namespace quillav
