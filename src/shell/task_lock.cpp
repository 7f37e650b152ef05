#include "shell/task_lock.h"

#include <filesystem>
#include <system_error>

namespace quillav {
namespace {

std::filesystem::path LockFolder(const WorkingFolders& folders) {
    return std::filesystem::path(folders.appDataPath) / "locks";
}

std::string LockKey(TaskKind kind, const std::string& name) {
    return std::string(KindKeyName(kind)) + "-" + name;
}

}  // namespace

std::optional<RunLock> TryLockTask(const WorkingFolders& folders, TaskKind kind,
                                   const std::string& name) {
    return RunLock::TryAcquire(LockFolder(folders), LockKey(kind, name));
}

bool RunsAlone(const WorkingFolders& folders, TaskKind kind, const std::string& name,
               std::optional<RunLock>& lock) {
    if (RunLock::HeldHere(LockFolder(folders), LockKey(kind, name))) {
        return true;
    }
    try {
        lock = TryLockTask(folders, kind, name);
    } catch (const std::system_error&) {
        return false;
    }
    return lock.has_value();
}

}  // namespace quillav
