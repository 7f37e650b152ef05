#pragma once

namespace quillav {

struct SyncJob;

// Copies every remote file whose local copy is missing or (when the task skips equal ones) has
// another time; an existing copy is replaced through a temporary name in one atomic step, and
// only by a copy of the size the server reported. The copy gets the server's time. Matched
// local files leave the local list.
void RunDownloadPass(SyncJob& job);

}  // namespace quillav
