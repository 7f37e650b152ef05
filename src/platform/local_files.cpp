/*
 * Reads and sets the size and modification time of local files through stat and utimensat. Times
 * cross between the file system's UTC instants and local wall-clock DateTime through the
 * conversions of date_time. Setting a time changes only the modification time; the access time is
 * left as it is.
 */
#include "platform/local_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <system_error>

namespace quillav {

std::int64_t GetLocalFileSize(const std::filesystem::path& file) {
    struct stat info {};
    // Gives -1 for anything that is not a regular file, such as a folder, and not only for a
    // missing one. stat follows symbolic links.
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return -1;
    }
    return static_cast<std::int64_t>(info.st_size);
}

SystemTime DateTimeToUtcFileTime(DateTime local) {
    return SystemTimeFromLocalDateTime(local);
}

DateTime GetLocalFileModTime(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        throw std::filesystem::filesystem_error("stat", file,
                                                std::error_code(errno, std::generic_category()));
    }
    using namespace std::chrono;
    // Whole seconds and nanoseconds are added separately, and the nanoseconds are cut to the
    // clock's resolution.
    const SystemTime instant =
        SystemTime{seconds{info.st_mtim.tv_sec}} +
        duration_cast<system_clock::duration>(nanoseconds{info.st_mtim.tv_nsec});
    return LocalDateTimeFromSystemTime(instant);
}

void SetLocalFileModTime(const std::filesystem::path& file, DateTime local) {
    using namespace std::chrono;
    const auto sinceEpoch =
        duration_cast<nanoseconds>(DateTimeToUtcFileTime(local).time_since_epoch());
    // floor rather than truncation keeps the nanoseconds within 0 to 999999999 for times before
    // 1970. For example, -1.5 s becomes -2 s and 500000000 ns.
    const auto whole = floor<seconds>(sinceEpoch);
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;  // leave the access time alone
    times[1].tv_sec = static_cast<time_t>(whole.count());
    times[1].tv_nsec = static_cast<long>((sinceEpoch - whole).count());
    // With flags 0, a symbolic link is followed and its target gets the time.
    if (::utimensat(AT_FDCWD, file.c_str(), times, 0) != 0) {
        throw std::filesystem::filesystem_error("utimensat", file,
                                                std::error_code(errno, std::generic_category()));
    }
}

}  // namespace quillav
