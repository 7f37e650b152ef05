#pragma once

#include <string>

namespace quillav {

struct BackupJob;

// The name of the temporary file of the `number`th download: eight digits at least, ".tmp".
std::string TempFileName(int number);

// Makes TempPath when missing and below it a folder of this run's own (private, unique), so
// that runs of other tasks at the same time and other users cannot meet its files. Throws
// std::runtime_error when that fails.
void MakeTempFolder(BackupJob& job);

// Removes the temporary files of the run, each name it used, and its folder, showing the
// progress (once the archive step is over, whatever its outcome).
void DeleteTempFiles(BackupJob& job);
// The same without showing anything, for a run that ends in an unexpected error.
void DeleteTempFilesQuietly(BackupJob& job) noexcept;

}  // namespace quillav
