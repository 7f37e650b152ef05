#pragma once

#include <string>

#include "platform/date_time.h"

namespace quillav {

// A local file's modification time in local time, or -1 when it cannot be found or is a
// folder.
DateTime LocalModTimeOrNone(const std::string& path);

// Two modification times that differ by at most two seconds count as equal (file systems and
// servers keep times at different resolutions).
bool SameModTime(DateTime a, DateTime b);

}  // namespace quillav
