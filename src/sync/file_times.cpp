#include "sync/file_times.h"

#include <cmath>
#include <exception>
#include <filesystem>
#include <system_error>

#include "platform/local_files.h"

namespace quillav {

DateTime LocalModTimeOrNone(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error) || std::filesystem::is_directory(path, error)) {
        return -1;
    }
    try {
        return GetLocalFileModTime(path);
    } catch (const std::exception&) {
        return -1;
    }
}

bool SameModTime(DateTime a, DateTime b) {
    // whole milliseconds, so that two seconds apart is not lost to the fraction of a day
    const double milliseconds = std::round(std::fabs(a - b) * kMillisecondsPerDay);
    return milliseconds <= 2000;
}

}  // namespace quillav
