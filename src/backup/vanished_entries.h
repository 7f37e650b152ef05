#pragma once

namespace quillav {

struct BackupJob;

// Update mode: opens the archive for updating (job.archive) and marks for deletion every entry
// whose remote file or folder the run no longer found, except entries at or below a folder
// that could not be read. The "Gelöscht:" lines wait until the updated archive takes the old
// one's place. When the archive cannot be read, the run makes a full archive instead and says
// so.
void RemoveVanishedEntries(BackupJob& job);

}  // namespace quillav
