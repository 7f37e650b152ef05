#pragma once

namespace quillav {

struct BackupJob;
struct BackupTask;

// The task's selected files, then the files and folders found in its selected folders (their
// whole trees, through the filters). A folder that cannot be listed is reported and noted as
// unreadable, so that its archive entries stay. Stops early when the run is cancelled.
void SelectRemoteEntries(BackupJob& job, const BackupTask& task);

// Keeps the first of several files (and folders) whose paths differ at most in case, with a
// "Fehler:" line for every other one.
void DropDuplicates(BackupJob& job);

// Drops the paths that would give an archive entry outside the archive's folder, and the files
// whose names cannot go into an FTP command, each with its "Fehler:" line, before any command
// is sent for them.
void DropUnsafeNames(BackupJob& job);

}  // namespace quillav
