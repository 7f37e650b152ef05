#include "assistant/task_locks.h"

#include <set>

namespace quillav {

std::optional<std::vector<RunLock>> LockTasks(const std::filesystem::path& folder, TaskKind kind,
                                              const std::vector<std::string>& names,
                                              std::string& busy) {
    std::vector<RunLock> locks;
    // One process may not take the same lock twice: names that differ in case are one task.
    const std::set<std::string, CaseInsensitiveLess> distinct(names.begin(), names.end());
    for (const std::string& name : distinct) {
        auto lock = RunLock::TryAcquire(folder, TaskLockKey(kind, name));
        if (!lock) {
            busy = name;
            return std::nullopt;
        }
        locks.push_back(std::move(*lock));
    }
    return locks;
}

}  // namespace quillav
