#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/run_lock.h"
#include "store/task_records.h"

namespace quillav {

// Where the run locks of the tasks live, and the key that names one task's lock (kind and
// name; the lock file ignores case).
std::filesystem::path TaskLockFolder(const std::string& appDataPath);
std::string TaskLockKey(TaskKind kind, std::string_view name);

// The lock that keeps the window and quillav-cli from running the same task at once: none
// when another process holds it. `appDataPath` is the working folder of the event log.
std::optional<RunLock> TryLockTaskRun(const std::string& appDataPath, TaskKind kind,
                                      std::string_view name);

// Whether this process holds the task's lock already.
bool TaskRunLockHeldHere(const std::string& appDataPath, TaskKind kind, std::string_view name);

}  // namespace quillav
