#include "backup/archive_names.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string_view>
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

constexpr std::string_view kAside = " (alt";

std::string AsideName(const std::string& base, int number) {
    return base + (number == 1 ? " (alt)" : " (alt " + std::to_string(number) + ")") + ".zip";
}

// Numbers beyond this are no names the program gave: never counted on, never counted up from.
constexpr int kHighestAsideNumber = 999999;

// The number of a kept copy's file name, or 0 when the name is no kept name of the archive
// `baseName` (only the very form AsideName gives counts: no leading zeros, no 1 written out).
int AsideNumber(const std::string& baseName, const std::string& name) {
    const std::string start = baseName + std::string(kAside);
    if (!name.starts_with(start) || !name.ends_with(").zip")) {
        return 0;
    }
    const std::string_view middle(name.data() + start.size(), name.size() - start.size() - 5);
    if (middle.empty()) {
        return 1;
    }
    int number = 0;
    const char* end = middle.data() + middle.size();
    if (middle.size() < 2 || middle.front() != ' ' ||
        std::from_chars(middle.data() + 1, end, number).ptr != end || number < 2 ||
        number > kHighestAsideNumber || AsideName(baseName, number) != name) {
        return 0;
    }
    return number;
}

std::map<int, std::string> NumberedKeptCopies(const std::string& base) {
    const std::filesystem::path folder = std::filesystem::path(base).parent_path();
    const std::string baseName = std::filesystem::path(base).filename().string();
    std::map<int, std::string> kept;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code ignored;
        const int number = AsideNumber(baseName, it->path().filename().string());
        if (number > 0 && it->is_regular_file(ignored)) {
            kept.emplace(number, AsideName(base, number));
        }
    }
    return kept;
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

std::vector<std::string> KeptCopies(const std::string& base) {
    std::vector<std::string> kept;
    for (auto& [number, path] : NumberedKeptCopies(base)) {
        kept.push_back(std::move(path));
    }
    return kept;
}

std::vector<std::string> SurplusKeptCopies(const std::string& base) {
    std::vector<std::string> kept = KeptCopies(base);
    kept.resize(kept.size() > kKeptCopies ? kept.size() - kKeptCopies : 0);
    return kept;
}

void SetAside(const ArchivePlan& plan) {
    if (!Exists(plan.path)) {
        return;
    }
    // after the newest, so that the numbers keep telling the order when older ones have gone
    const auto kept = NumberedKeptCopies(plan.base);
    for (int number = kept.empty() ? 1 : kept.rbegin()->first + 1;; ++number) {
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
