#include "scheduling/task_run_lock.h"

#include <filesystem>

namespace quillav {
namespace {

std::filesystem::path LockFolder(const std::string& appDataPath) {
    return std::filesystem::path(appDataPath) / "locks";
}

std::string LockKey(TaskKind kind, std::string_view name) {
    return std::string(KindKeyName(kind)) + "-" + std::string(name);
}

}  // namespace

std::optional<RunLock> TryLockTaskRun(const std::string& appDataPath, TaskKind kind,
                                      std::string_view name) {
    return RunLock::TryAcquire(LockFolder(appDataPath), LockKey(kind, name));
}

bool TaskRunLockHeldHere(const std::string& appDataPath, TaskKind kind, std::string_view name) {
    return RunLock::HeldHere(LockFolder(appDataPath), LockKey(kind, name));
}

}  // namespace quillav
