#pragma once

#include <optional>
#include <string>

#include "platform/run_lock.h"
#include "shell/working_folders.h"
#include "store/task_records.h"

namespace quillav {

// The lock that keeps two processes from running the same task at once, kept in the user's
// application-data folder; none when another process holds it.
std::optional<RunLock> TryLockTask(const WorkingFolders& folders, TaskKind kind,
                                   const std::string& name);

// Whether no other run of the task can be at work now: this process holds the task's lock
// (the command line takes it before the run), or takes it into `lock` for as long as that
// lives. False when another process holds it, or when the lock file cannot be made.
bool RunsAlone(const WorkingFolders& folders, TaskKind kind, const std::string& name,
               std::optional<RunLock>& lock);

}  // namespace quillav
