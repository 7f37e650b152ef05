/*
 * Writes a byte string to a file with plain POSIX calls. Append opens with O_APPEND and Replace
 * truncates; both create a missing file. Private access asks for mode 0600 on creation and sets it
 * with fchmod on a file that already existed. The result is false if opening, any write or closing
 * fails.
 */
#include "logging/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quillav {
namespace {

int OpenFlags(FileWriteMode mode) {
    const int common = O_WRONLY | O_CREAT | O_CLOEXEC;
    return mode == FileWriteMode::Append ? common | O_APPEND : common | O_TRUNC;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // write may take fewer bytes than offered, so the loop resends the rest and retries after
        // a signal interruption (EINTR).
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

bool WriteFileBytes(const std::string& path, std::string_view bytes, FileWriteMode mode,
                    FileAccess access) noexcept {
    const bool onlyUser = access == FileAccess::Private;
    const int fd = ::open(path.c_str(), OpenFlags(mode), onlyUser ? 0600 : 0666);
    if (fd < 0) {
        return false;
    }
    if (onlyUser) {
        ::fchmod(fd, 0600);  // a file an older version left readable to others
    }
    const bool written = WriteAll(fd, bytes);
    // Close runs even after a failed write, so the descriptor is released; its own failure also
    // makes the result false.
    const bool closed = ::close(fd) == 0;
    return written && closed;
}

}  // namespace quillav
