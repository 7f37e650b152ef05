#pragma once

namespace quillav {

struct BackupJob;

// Downloads every selected file that goes into the archive (in update mode only those that are
// new or changed) to a numbered temporary file that carries the remote time stamp, and notes it
// in ZipFilesList. Follows the reconnect rule after a failed server call; ends early when the
// run is cancelled or the log-in fails again. Fills the first half of the total bar.
void RunDownloadLoop(BackupJob& job);

}  // namespace quillav
