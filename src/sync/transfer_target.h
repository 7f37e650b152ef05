#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/date_time.h"

namespace quillav {

class FtpSession;

// One file of a file pass: where it comes from, where it is to end up, and where the transfer
// writes (the final path, or its temporary name when something would be overwritten).
struct FileTransfer {
    std::string source;
    std::string target;
    std::string destination;
    bool failed = false;
    bool temporary = false;
    DateTime remoteTime = 0;
    std::int64_t expectedSize = -1;  // the source's size; -1 when not known
    std::int64_t arrivedSize = -1;   // the copy's size after the transfer; -1 when not known
};

// The side a file pass writes to: the server for an upload, the local disk for a download.
// The replacement steps are the same on both sides; only these operations differ.
class TransferTarget {
  public:
    virtual ~TransferTarget() = default;
    // A file (or anything but a folder) is there.
    virtual bool HoldsFile(const std::string& path) = 0;
    // False when the file could not be deleted.
    virtual bool DeleteFile(const std::string& path) = 0;
    // Gives the complete temporary file the final name, replacing an existing final file. The
    // old final file goes only in the same step, never before; false leaves the temporary file.
    virtual bool ReplaceFile(const std::string& temporary, const std::string& finalPath) = 0;
    // Copies the source to the destination; raises on failure.
    virtual void Transfer(const FileTransfer& file) = 0;
    // The size of a file on this side, -1 when it cannot be told; raises when the connection
    // fails.
    virtual std::int64_t SizeOf(const std::string& path) = 0;
    // Whether the temporary name can still be there after a rename that succeeded. A server's
    // 250 to RNTO means the old name is gone (RFC 959); locally, rename(2) of two links to one
    // file succeeds and leaves both, and looking costs nothing.
    virtual bool RenameMayLeaveTemporary() const = 0;
    // A partial copy on the server can only be cleaned up once connected again.
    virtual bool NeedsConnection() const = 0;
    // What the window shows while the file moves.
    virtual std::string ProgressText(const std::string& source) const = 0;
    // The "Fehler:" text of a transfer that failed twice.
    virtual std::string TransferFailedText(const std::string& source) const = 0;
    // The "Fehler:" text of a copy that twice arrived with another size than its source's.
    virtual std::string SizesDifferText(const FileTransfer& file) const = 0;
};

std::unique_ptr<TransferTarget> MakeRemoteTarget(FtpSession& session);
std::unique_ptr<TransferTarget> MakeLocalTarget(FtpSession& session);

}  // namespace quillav
