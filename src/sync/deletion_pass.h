#pragma once

namespace quillav {

struct SyncJob;

// Deletes what the target side holds beyond the source: the surplus files in list order, then
// the surplus folders from the innermost out. Nothing below a remote folder that could not be
// read is touched, and on the server nothing that a local entry stands for without regard to
// case (a server that ignores case lists it in its own case).
void RunDeletionPass(SyncJob& job);

}  // namespace quillav
