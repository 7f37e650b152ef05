#pragma once

#include <stdexcept>
#include <string>

namespace quillav {

struct BackupJob;

// TempPath cannot take this run's files; what() says why, in German.
class TempFolderError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The start of the names of a backup task's own temporary folders: "quillav-backup-", a tag
// of the task (from its kind and name, without regard to case) and "-".
std::string TempFolderPrefix(const std::string& taskName);

// The name of the temporary file of the `number`th download: eight digits at least, ".tmp".
std::string TempFileName(int number);

// Makes TempPath when missing (open to the user alone) and below it a folder of this run's own
// (private, unique, named with TempFolderPrefix), so that runs of other tasks at the same time
// and other users cannot meet its files. Before that, when no other run of the task can be at
// work (job.aloneWithTask), removes the folders that earlier runs of the task left (killed
// before they could clean up). Throws TempFolderError when TempPath belongs to someone else or
// is open to others, or when the folder cannot be made.
void MakeTempFolder(BackupJob& job);

// Removes the temporary files of the run, each name it used, and its folder, showing the
// progress (once the archive step is over, whatever its outcome).
void DeleteTempFiles(BackupJob& job);
// The same without showing anything, for a run that ends in an unexpected error.
void DeleteTempFilesQuietly(BackupJob& job) noexcept;

}  // namespace quillav
