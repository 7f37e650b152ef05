#pragma once

namespace quillav {

class ZipFileEvents;
struct BackupJob;

// Adds every downloaded file of ZipFilesList to job.archive, replacing an entry of the same
// name. A temporary file that is missing is reported; one that cannot be opened raises the
// skip question (retry, ignore, or cancel the run), which PreventErrors answers with ignore.
void AddDownloadedFiles(BackupJob& job, ZipFileEvents& events);

// Adds an entry for every folder of the run that the archive does not hold yet.
void AddFolderEntries(BackupJob& job);

}  // namespace quillav
