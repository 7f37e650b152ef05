#pragma once

namespace quillav {

struct BackupJob;

// Update mode: readies the archive an update builds on. Opens it for updating (job.archive),
// checks it (its seal, or every entry with the task's password) and marks for deletion every
// entry whose remote file or folder the run no longer found, except entries at or below a
// folder that could not be read. The "Gelöscht:" lines wait until the updated archive takes
// the old one's place. When the archive cannot be read or fails its check, the run makes a
// full archive instead and says so.
void PrepareArchiveUpdate(BackupJob& job);

}  // namespace quillav
