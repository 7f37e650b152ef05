#pragma once

#include <cstdint>
#include <filesystem>

#include "platform/date_time.h"

namespace quillav {

// Size in bytes, or -1 when the file cannot be found.
std::int64_t GetLocalFileSize(const std::filesystem::path& file);

// The file time (UTC) that makes a local file show the given local modification time.
SystemTime DateTimeToUtcFileTime(DateTime local);

// The modification time of a file as local wall-clock time; throws std::filesystem's error
// when the file cannot be read.
DateTime GetLocalFileModTime(const std::filesystem::path& file);

// Gives a file the local modification time; throws std::filesystem's error on failure.
void SetLocalFileModTime(const std::filesystem::path& file, DateTime local);

}  // namespace quillav
