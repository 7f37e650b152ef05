/*
 * Reports whether a task may run now, either because this process already holds its run lock or
 * because the lock can be taken into the caller's optional.
 */
#include "shell/task_lock.h"

#include <system_error>

#include "scheduling/task_run_lock.h"

namespace quillav {

bool RunsAlone(const WorkingFolders& folders, TaskKind kind, const std::string& name,
               std::optional<RunLock>& lock) {
    if (TaskRunLockHeldHere(folders.appDataPath, kind, name)) {
        return true;
    }
    try {
        lock = TryLockTaskRun(folders.appDataPath, kind, name);
    } catch (const std::system_error&) {
        return false;
    }
    return lock.has_value();
}

}  // namespace quillav
