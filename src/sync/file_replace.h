#pragma once

#include <string>

namespace quillav {

struct FileTransfer;
struct SyncJob;
class TransferTarget;

// The steps by which both file passes replace a target file without ever losing the only
// copy. Each adds its own report lines.

// For a target that exists: false when it is to stay as it is (the task skips equal times and
// `localFile`, the local side of the pair, has the remote time), or when a temporary file of
// an earlier run cannot be deleted ("Nicht gesichert:"). Otherwise the transfer is sent to
// the temporary name; `temporaryAbsent` skips the look-up for a left-over temporary file where
// the caller knows there is none.
bool DecideReplace(SyncJob& job, TransferTarget& target, FileTransfer& file,
                   const std::string& localFile, bool temporaryAbsent = false);

// Transfers the file and, when it went to the temporary name, gives it the final name. False
// when the file did not arrive whole under the final name (job.loginFailed tells when the pass
// has to end).
bool TransferAndReplace(SyncJob& job, TransferTarget& target, FileTransfer& file);

}  // namespace quillav
