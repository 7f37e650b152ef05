#pragma once

#include <optional>
#include <string>

#include "platform/run_lock.h"
#include "shell/working_folders.h"
#include "store/task_records.h"

namespace quillav {

// Whether no other run of the task can be at work now: this process holds the task's lock
// (the window and the command line take it before the run), or takes it into `lock` for as
// long as that lives. False when another process holds it, or when the lock file cannot be
// made.
bool RunsAlone(const WorkingFolders& folders, TaskKind kind, const std::string& name,
               std::optional<RunLock>& lock);

}  // namespace quillav
