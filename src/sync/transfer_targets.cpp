/*
 * Provides the two sides a file pass can write to, each behind the TransferTarget interface:
 * RemoteTarget works on the server through the session's FTP client, and LocalTarget works on the
 * local disk with POSIX calls while still fetching through that same client. Both hold the
 * session's client by reference, so the session must outlive any target made from it. The remote
 * queries turn client exceptions into false, but Transfer and SizeOf let them through so the
 * caller sees connection failures. The classes sit in an unnamed namespace and are reached only
 * through the two factory functions at the end.
 */
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>

#include "platform/local_files.h"
#include "remote/ftp_session.h"
#include "sync/sync_report.h"
#include "sync/transfer_target.h"

namespace quillav {
namespace {

class RemoteTarget final : public TransferTarget {
  public:
    explicit RemoteTarget(FtpSession& session) : client_(session.Client()) {}

    bool HoldsFile(const std::string& path) override {
        try {
            // A date above zero counts as a file being there; a date of zero or less, or any
            // exception from the query, reads as no file.
            return client_.FileDate(path) > 0;
        } catch (const std::exception&) {
            return false;
        }
    }

    bool DeleteFile(const std::string& path) override {
        try {
            // Any exception from the client becomes false, so the caller cannot tell a missing
            // file from a refused delete.
            client_.Delete(path);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    // Our servers let RNTO replace a file. Where one refuses, the old file has to go first;
    // if the renaming still fails, the temporary file is the only copy and stays.
    bool ReplaceFile(const std::string& temporary, const std::string& finalPath) override {
        // The direct rename is tried first so that the old final file stays in place as long as
        // possible.
        if (TryRename(temporary, finalPath)) {
            return true;
        }
        // Only after a failed rename, and only when something holds the final name, is it deleted;
        // the second rename then shows whether the way is clear.
        if (HoldsFile(finalPath)) {
            DeleteFile(finalPath);
        }
        // A second failure returns false and leaves the temporary file on the server as the only
        // complete copy.
        return TryRename(temporary, finalPath);
    }

    void Transfer(const FileTransfer& file) override { client_.Put(file.source, file.destination); }
    // Unlike the other queries here, exceptions from Size propagate, so a lost connection ends the
    // step instead of reading as an unknown size.
    std::int64_t SizeOf(const std::string& path) override { return client_.Size(path); }
    bool NeedsConnection() const override { return true; }
    bool RenameMayLeaveTemporary() const override { return false; }
    std::string ProgressText(const std::string& source) const override {
        return source + " wird hochgeladen...";
    }
    std::string TransferFailedText(const std::string& source) const override {
        return "Datei " + Quoted(source) + " konnte nicht hochgeladen werden";
    }
    std::string SizesDifferText(const FileTransfer& file) const override {
        return quillav::SizesDifferText(file.source, file.target, "Upload");
    }

  private:
    // Turns any client exception into false, so that ReplaceFile can try its second path.
    bool TryRename(const std::string& from, const std::string& to) {
        try {
            client_.Rename(from, to);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    FtpClient& client_;
};

// On Linux a read-only file can still be deleted and renamed over (the folder's rights
// count), so nothing needs clearing first.
class LocalTarget final : public TransferTarget {
  public:
    // Downloads still go through the FTP client; only the file operations below touch the local
    // disk directly.
    explicit LocalTarget(FtpSession& session) : client_(session.Client()) {}

    bool HoldsFile(const std::string& path) override {
        struct stat status {};
        // lstat does not follow links, so a symbolic link counts as a file even when it points at
        // a folder; anything that is not a directory counts.
        return ::lstat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
    }

    bool DeleteFile(const std::string& path) override {
        // errno is read only after a failed unlink: a file that is already gone (ENOENT) still
        // counts as deleted.
        return ::unlink(path.c_str()) == 0 || errno == ENOENT;
    }

    // rename(2) swaps the name over atomically: the old file stays whole until that moment.
    bool ReplaceFile(const std::string& temporary, const std::string& finalPath) override {
        // A single rename with no delete-and-retry; on failure the temporary file stays and false
        // is returned.
        return ::rename(temporary.c_str(), finalPath.c_str()) == 0;
    }

    void Transfer(const FileTransfer& file) override { client_.Get(file.source, file.destination); }
    std::int64_t SizeOf(const std::string& path) override { return GetLocalFileSize(path); }
    bool NeedsConnection() const override { return false; }
    bool RenameMayLeaveTemporary() const override { return true; }
    std::string ProgressText(const std::string& source) const override {
        return source + " wird heruntergeladen...";
    }
    std::string TransferFailedText(const std::string& source) const override {
        return "Datei " + Quoted(source) + " konnte nicht heruntergeladen werden";
    }
    std::string SizesDifferText(const FileTransfer& file) const override {
        return quillav::SizesDifferText(file.source, file.target, "Download");
    }

  private:
    FtpClient& client_;
};

}  // namespace

// Each call builds a new target bound to the session's client, owned by the caller.
std::unique_ptr<TransferTarget> MakeRemoteTarget(FtpSession& session) {
    return std::make_unique<RemoteTarget>(session);
}

std::unique_ptr<TransferTarget> MakeLocalTarget(FtpSession& session) {
    return std::make_unique<LocalTarget>(session);
}

}  // namespace quillav
