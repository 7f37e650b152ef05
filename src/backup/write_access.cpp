#include "backup/write_access.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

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
    // A name of its own: a file left under the working name may share the archive's data.
    std::string probe = archivePath + ".probe-XXXXXX";
    const int descriptor = ::mkstemp(probe.data());
    if (descriptor < 0) {
        return false;
    }
    ::close(descriptor);
    ::unlink(probe.c_str());
    return true;
}

}  // namespace quillav
