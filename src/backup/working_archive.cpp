/*
 * Manages the archive file a run writes beside the real archive. ForUpdate and Fresh make the
 * working file and open a ZipArchive on it. Close writes it and records whether anything changed.
 * Commit renames it onto the archive after any setting aside or rotating, and the destructor
 * removes a working file that was never committed. RemoveWorkingLeftovers clears such files left
 * by runs that were killed.
 */
#include "backup/working_archive.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "backup/archive_names.h"

namespace quillav {
namespace {

void RemoveQuietly(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

// A second name for the archive's file, or a copy where the file system has no hard links.
void MakeWorkingCopy(const std::string& archivePath, const std::string& workingPath) {
    // When the hard link fails (no link support, another device), copy_file makes a real copy and
    // throws if it cannot, which ends ForUpdate.
    if (::link(archivePath.c_str(), workingPath.c_str()) == 0) {
        return;
    }
    std::filesystem::copy_file(archivePath, workingPath,
                               std::filesystem::copy_options::overwrite_existing);
}

// libzip's own temporary names: the file it writes, then "." and six letters or digits.
bool IsLibzipTemporaryOf(const std::string& name, const std::string& written) {
    // Example: for "a.zip.part" (10 characters), "a.zip.part.Ab12cD" (17 characters) matches.
    return name.size() == written.size() + 7 && name.starts_with(written + ".") &&
           std::all_of(name.end() - 6, name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

std::string WorkingPathOf(const std::string& archivePath) {
    return archivePath + ".part";
}

void RemoveWorkingLeftovers(const std::string& archivePath) {
    const std::filesystem::path working(WorkingPathOf(archivePath));
    const std::string workingName = working.filename().string();
    std::error_code error;
    std::vector<std::filesystem::path> leftovers;
    for (std::filesystem::directory_iterator it(working.parent_path(), error), end;
         !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        struct stat status {};
        // lstat keeps links from being followed; only regular files with a matching name are
        // removed.
        if ((name == workingName || IsLibzipTemporaryOf(name, workingName)) &&
            ::lstat(it->path().c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
            leftovers.push_back(it->path());
        }
    }
    // Files are collected first and removed after the loop, so the folder does not change while it
    // is being iterated.
    for (const auto& file : leftovers) {
        RemoveQuietly(file.string());
    }
}

WorkingArchive::WorkingArchive(std::string archivePath, std::string workingPath)
    : archivePath_(std::move(archivePath)), workingPath_(std::move(workingPath)) {}

std::unique_ptr<WorkingArchive> WorkingArchive::ForUpdate(const std::string& archivePath) {
    std::unique_ptr<WorkingArchive> archive(
        new WorkingArchive(archivePath, WorkingPathOf(archivePath)));
    // link refuses a name that exists, so a stale working file must go first.
    RemoveQuietly(archive->workingPath_);  // left by a run that never ended
    MakeWorkingCopy(archivePath, archive->workingPath_);
    // If ZipArchive throws, the unique_ptr destroys the object, and its destructor removes the
    // uncommitted working file.
    archive->zip_ = std::make_unique<ZipArchive>(archive->workingPath_, ZipArchive::Mode::Update);
    return archive;
}

std::unique_ptr<WorkingArchive> WorkingArchive::Fresh(const std::string& archivePath) {
    std::unique_ptr<WorkingArchive> archive(
        new WorkingArchive(archivePath, WorkingPathOf(archivePath)));
    RemoveQuietly(archive->workingPath_);
    archive->zip_ = std::make_unique<ZipArchive>(archive->workingPath_, ZipArchive::Mode::Create);
    return archive;
}

WorkingArchive::~WorkingArchive() {
    // The ZipArchive is destroyed before its working file is removed.
    zip_.reset();
    if (!committed_) {
        RemoveQuietly(workingPath_);
    }
}

void WorkingArchive::Close() {
    // Recorded before closing, because Commit needs it after the ZipArchive is closed.
    changed_ = zip_->Changed();
    zip_->Close();
}

void WorkingArchive::Commit(const ArchivePlan& plan) {
    // An update with no changes drops its working file and leaves the archive as it is; a full
    // archive always replaces the old one.
    if (!changed_ && !plan.fullMode) {
        RemoveQuietly(workingPath_);
        committed_ = true;
        return;
    }
    if (plan.keepPrevious) {
        SetAside(plan);
    }
    if (plan.fullMode) {
        RotateGenerations(plan.base, plan.rotateGenerations);
    }
    // The working file sits beside the archive, so the rename replaces it in one step. If setting
    // aside or rotating throws first, committed_ stays false and the destructor removes the
    // working file.
    std::filesystem::rename(workingPath_, archivePath_);
    committed_ = true;
}

}  // namespace quillav
