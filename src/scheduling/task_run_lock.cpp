#include "scheduling/task_run_lock.h"

#include <filesystem>

namespace quillav {

std::optional<RunLock> TryLockTaskRun(const std::string& appDataPath, TaskKind kind,
                                      std::string_view name) {
    return RunLock::TryAcquire(std::filesystem::path(appDataPath) / "locks",
                               std::string(KindKeyName(kind)) + "-" + std::string(name));
}

}  // namespace quillav
