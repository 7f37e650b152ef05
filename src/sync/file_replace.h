#pragma once

namespace quillav {

struct FileTransfer;
struct SyncJob;
class TransferTarget;

// The steps by which both file passes replace a target file without ever losing the only
// copy. Each adds its own report lines.

// Sends the transfer to the temporary name and deletes a temporary file an earlier run left
// there. False (with "Nicht gesichert:") when that file cannot be deleted.
bool PrepareTemporary(SyncJob& job, TransferTarget& target, FileTransfer& file);

// Transfers the file; on failure reconnects and tries once more, cleaning up partial copies.
// False when the file did not arrive (job.loginFailed tells when the pass has to end).
bool TransferWithRetry(SyncJob& job, TransferTarget& target, FileTransfer& file);

// Gives the temporary file the final name. False when that failed; the temporary file then
// stays, and so does the old final file.
bool CompleteReplace(SyncJob& job, TransferTarget& target, const FileTransfer& file);

}  // namespace quillav
