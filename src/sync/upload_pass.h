#pragma once

namespace quillav {

struct SyncJob;

// Copies every local file whose copy on the server is missing or (when the task skips equal
// ones) has another time, through a temporary name whose size must match the local file's
// before it takes the final name; the copy gets the local file's time. Matched remote files
// leave the remote list.
void RunUploadPass(SyncJob& job);

}  // namespace quillav
