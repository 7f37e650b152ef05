#include "backup/archive_names.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "store/task_store.h"

namespace quillav {
namespace {

bool Exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// FullBackup, or the full run that ends a combine cycle: generations when there are several.
ArchivePlan FullPlan(const std::string& base, int instances) {
    ArchivePlan plan;
    plan.base = base;
    plan.generations = std::max(instances, 1);
    if (instances > 1) {
        plan.path = GenerationPath(base, 1);
        plan.rotateGenerations = instances;
    } else {
        plan.path = PlainArchivePath(base);
    }
    return plan;
}

// Updates until CombineCount of them have been made, then a full archive again.
ArchivePlan CombinedPlan(const BackupTask& task, const std::string& base, TaskStore& store) {
    if (task.combinedExec >= task.combineCount) {
        store.SetCombinedExec(task.name, 0);
        return FullPlan(base, task.instances);
    }
    ArchivePlan plan;
    plan.base = base;
    plan.generations = std::max(task.instances, 1);
    plan.path = task.instances > 1 ? GenerationPath(base, 1) : PlainArchivePath(base);
    if (Exists(plan.path)) {
        plan.fullMode = false;
        store.SetCombinedExec(task.name, task.combinedExec + 1);
    } else {
        store.SetCombinedExec(task.name, 0);
    }
    return plan;
}

}  // namespace

std::string ArchiveBase(const std::string& targetFolder, const std::string& taskName) {
    std::string base = targetFolder;
    if (base.empty() || base.back() != '/') {
        base += '/';
    }
    return base + taskName;
}

std::string PlainArchivePath(const std::string& base) {
    return base + ".zip";
}

std::string GenerationPath(const std::string& base, int generation) {
    return base + std::to_string(generation) + ".zip";
}

ArchivePlan PlanArchive(const BackupTask& task, TaskStore& store) {
    std::error_code ignored;  // a folder that cannot be made fails the write-access check
    std::filesystem::create_directories(task.create, ignored);
    const std::string base = ArchiveBase(task.create, task.name);
    if (task.fullBackup) {
        return FullPlan(base, task.instances);
    }
    if (task.combineEnabled) {
        return CombinedPlan(task, base, store);
    }
    ArchivePlan plan;
    plan.base = base;
    plan.path = PlainArchivePath(base);
    plan.fullMode = !Exists(plan.path);
    return plan;
}

ArchivePlan KeepingPrevious(ArchivePlan update) {
    update.fullMode = true;
    if (update.generations > 1) {
        update.rotateGenerations = update.generations;
    } else {
        update.keepPrevious = true;
    }
    return update;
}

namespace {

std::string AsideName(const std::string& base, int number) {
    return base + (number == 1 ? " (alt)" : " (alt " + std::to_string(number) + ")") + ".zip";
}

// False when `to` exists already.
bool RenameWithoutReplacing(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno == EEXIST) {
        return false;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        throw std::filesystem::filesystem_error("rename", from, to,
                                                std::error_code(errno, std::generic_category()));
    }
    // a file system that cannot refuse to replace: look first
    if (Exists(to)) {
        return false;
    }
    std::filesystem::rename(from, to);
    return true;
}

}  // namespace

void SetAside(const ArchivePlan& plan) {
    if (!Exists(plan.path)) {
        return;
    }
    for (int number = 1;; ++number) {
        if (RenameWithoutReplacing(plan.path, AsideName(plan.base, number))) {
            return;
        }
    }
}

void RotateGenerations(const std::string& base, int count) {
    if (count < 2 || !Exists(GenerationPath(base, 1))) {
        return;
    }
    std::error_code ignored;  // renaming onto it replaces it anyway
    std::filesystem::remove(GenerationPath(base, count), ignored);
    for (int generation = count - 1; generation >= 1; --generation) {
        const std::string from = GenerationPath(base, generation);
        if (Exists(from)) {
            std::filesystem::rename(from, GenerationPath(base, generation + 1));
        }
    }
}

}  // namespace quillav
