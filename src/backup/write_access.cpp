#include "backup/write_access.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "backup/working_archive.h"

namespace quillav {

bool IsFileLocked(const std::string& file) {
    if (::access(file.c_str(), F_OK) != 0) {
        return false;
    }
    const int descriptor = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    if (descriptor < 0) {
        return true;
    }
    ::close(descriptor);
    return false;
}

bool CanWriteArchive(const std::string& archivePath) {
    if (IsFileLocked(archivePath)) {
        return false;
    }
    const std::string probe = WorkingPathOf(archivePath);
    const int descriptor = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        return false;
    }
    ::close(descriptor);
    ::unlink(probe.c_str());
    return true;
}

}  // namespace quillav
