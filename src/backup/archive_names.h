#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quillav {

class TaskStore;
struct BackupTask;

// The archive a run works on and how it takes its place.
struct ArchivePlan {
    std::string base;  // target folder, "/", task name
    std::string path;  // the archive itself: what the report names as "Ziel:"
    bool fullMode = true;
    // A new full archive first pushes the generations 1..N one down (N > 1); 0: it just
    // replaces `path`.
    int rotateGenerations = 0;
    // How many generations the task keeps (1: a single archive, `path` without a number).
    int generations = 1;
    // The archive under `path` is moved aside to a name of its own instead of being replaced.
    bool keepPrevious = false;
};

std::string ArchiveBase(const std::string& targetFolder, const std::string& taskName);
// base + ".zip"
std::string PlainArchivePath(const std::string& base);
// base + k + ".zip"; 1 is the newest.
std::string GenerationPath(const std::string& base, int generation);

// Chooses the archive and between a full and an update run (the rules of FullBackup,
// CombineEnabled, CombineCount and Instances) and writes CombinedExec as they say. Creates a
// missing target folder. Deletes and renames nothing: previous archives stay until the new one
// has been written and verified (CommitArchive).
ArchivePlan PlanArchive(const BackupTask& task, TaskStore& store);

// The plan of a full archive that takes the place of an update that cannot go on: the archive
// that was to be updated stays, as generation 2 when the task keeps generations, else under a
// name of its own beside the new one (SetAside).
ArchivePlan KeepingPrevious(ArchivePlan update);

// How many archives set aside by updates that could not go on stay (the newest): the report
// says "die beiden neuesten".
inline constexpr std::size_t kKeptCopies = 2;

// The archives set aside beside base + ".zip": base + " (alt).zip" (number 1), base +
// " (alt 2).zip", ... in the order they were kept, the oldest first.
std::vector<std::string> KeptCopies(const std::string& base);

// Moves the archive at `plan.path`, when there is one, to the kept name after the newest kept
// copy; never replaces a file. Throws std::filesystem::filesystem_error.
void SetAside(const ArchivePlan& plan);

// The kept copies beyond the kKeptCopies newest, the oldest first: they go.
std::vector<std::string> SurplusKeptCopies(const std::string& base);

// When generation 1 exists: the oldest of `count` generations goes, each other moves one
// down, so that generation 1 is free. Throws std::filesystem::filesystem_error when a
// generation cannot be moved.
void RotateGenerations(const std::string& base, int count);

}  // namespace quillav
