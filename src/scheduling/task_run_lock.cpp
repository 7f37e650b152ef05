/*
 * Derives one task's lock folder and lock key from the application-data path, and hands both to
 * RunLock. Taking the lock and checking it therefore always use the same file for the same task.
 */
#include "scheduling/task_run_lock.h"

#include <filesystem>

namespace quillav {
std::filesystem::path TaskLockFolder(const std::string& appDataPath) {
    return std::filesystem::path(appDataPath) / "locks";
}

// The kind's key name, a hyphen, then the task name, so tasks of different kinds with the same
// name get different keys.
std::string TaskLockKey(TaskKind kind, std::string_view name) {
    return std::string(KindKeyName(kind)) + "-" + std::string(name);
}

std::optional<RunLock> TryLockTaskRun(const std::string& appDataPath, TaskKind kind,
                                      std::string_view name) {
    return RunLock::TryAcquire(TaskLockFolder(appDataPath), TaskLockKey(kind, name));
}

bool TaskRunLockHeldHere(const std::string& appDataPath, TaskKind kind, std::string_view name) {
    return RunLock::HeldHere(TaskLockFolder(appDataPath), TaskLockKey(kind, name));
}

}  // namespace quillav
