#pragma once

#include <memory>
#include <string>

#include "backup/zip_archive.h"

namespace quillav {

struct ArchivePlan;

// The archive a run writes, kept under a working name beside the archive (its path + ".part")
// until Commit puts it in the archive's place. Until then every previous archive stays as it
// was, whatever happens to the run; a working archive that is not committed is removed.
class WorkingArchive {
  public:
    // Starts from a copy of the existing archive (a second name for the same file where the
    // file system allows it: libzip writes a new file and renames it onto the working name, so
    // the archive itself is never touched). Throws when the archive cannot be read.
    static std::unique_ptr<WorkingArchive> ForUpdate(const std::string& archivePath);
    // Starts empty.
    static std::unique_ptr<WorkingArchive> Fresh(const std::string& archivePath);

    ~WorkingArchive();
    WorkingArchive(const WorkingArchive&) = delete;
    WorkingArchive& operator=(const WorkingArchive&) = delete;

    ZipArchive& Zip() { return *zip_; }
    const std::string& WorkingPath() const { return workingPath_; }
    // Whether Close wrote anything: false when the working file is the archive's bytes as opened.
    bool Changed() const { return changed_; }

    // Writes the working file; leaves it as it is when nothing changed. Throws ZipError. Never
    // call it on an archive without entries: libzip would delete the file instead.
    void Close();
    // Puts the written working file in the archive's place: sets the old archive aside or rotates
    // the generations first when the plan says so (a full archive), then renames it onto the
    // archive. An update that
    // changed nothing leaves the archive untouched. Throws std::filesystem::filesystem_error.
    void Commit(const ArchivePlan& plan);

  private:
    WorkingArchive(std::string archivePath, std::string workingPath);

    std::string archivePath_;
    std::string workingPath_;
    std::unique_ptr<ZipArchive> zip_;
    bool changed_ = false;
    bool committed_ = false;
};

// The working name of an archive.
std::string WorkingPathOf(const std::string& archivePath);

// Removes what runs that ended without cleaning up (killed) left beside the archive: its
// working file and the files libzip writes before renaming them onto it (the working name,
// "." and six characters). Only for a run that knows no other run of the task is at work.
void RemoveWorkingLeftovers(const std::string& archivePath);

}  // namespace quillav
