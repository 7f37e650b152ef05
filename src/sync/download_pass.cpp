#include "sync/download_pass.h"

#include <exception>
#include <optional>

#include "platform/local_files.h"
#include "remote/ftp_session.h"
#include "shell/run_state.h"
#include "shell/run_view.h"
#include "sync/file_pass.h"
#include "sync/file_replace.h"
#include "sync/file_times.h"
#include "sync/local_case.h"
#include "sync/reconnect.h"
#include "sync/sync_job.h"
#include "sync/sync_report.h"
#include "sync/temporary_name.h"
#include "sync/transfer_target.h"

namespace quillav {
namespace {

// The local path of the remote file; nullopt (with its lines) for a name that could lead out
// of the local root.
std::optional<std::string> LocalTargetOf(SyncJob& job, const std::string& remotePath) {
    auto local = LocalPathOf(job.settings.roots, remotePath);
    if (!local) {
        ReportError(job.state, "Ungültiger Dateiname " + Quoted(remotePath) + " wird übersprungen");
        ReportNotSaved(job.state, remotePath);
        return std::nullopt;
    }
    const auto serverHolds = [&job](const std::string& localPath) {
        return job.remoteFiles.Holds(RemotePathOf(job.settings.roots, localPath));
    };
    ClaimLocalEntry(job.localFiles, *local, serverHolds);
    return local;
}

// The server's time of the file; 0 when it gives none. Ends the pass when the log-in failed.
void ReadRemoteTime(SyncJob& job, FileTransfer& file) {
    FtpClient& client = job.session.Client();
    const auto time = CallWithReconnect(job, [&] { return client.FileDate(file.source); });
    if (!time && !job.loginFailed && !job.Cancelled()) {
        ReportError(job.state,
                    "Dateidatum von " + Quoted(file.source) + " konnte nicht ermittelt werden");
    }
    file.remoteTime = time.value_or(0);
}

void DecideCopy(SyncJob& job, TransferTarget& target, FileTransfer& file) {
    if (!target.HoldsFile(file.target)) {
        return;  // nothing to replace: straight to the final name
    }
    if (file.remoteTime > 0 && job.settings.skipEqualDates &&
        SameModTime(LocalModTimeOrNone(file.target), file.remoteTime)) {
        file.copy = false;
    }
    if (file.copy) {
        // the run handles that name itself; it is never surplus
        job.localFiles.erase(TemporaryNameOf(file.target));
        file.copy = PrepareTemporary(job, target, file);
    }
}

void ReadExpectedSize(SyncJob& job, const FileTransfer& file) {
    FtpClient& client = job.session.Client();
    job.state.FTPSize =
        CallWithReconnect(job, [&] { return client.Size(file.source); }).value_or(-1);
    if (!job.loginFailed && job.state.FTPSize == -1) {
        ReportError(job.state,
                    "Dateigröße von " + Quoted(file.source) + " konnte nicht ermittelt werden");
    }
}

void TransferAndComplete(SyncJob& job, TransferTarget& target, FileTransfer& file) {
    job.view.SetActualText(file.source + " wird heruntergeladen...");
    job.LetMessagesThrough();
    file.failed = !TransferWithRetry(job, target, file) ||
                  (file.temporary && !CompleteReplace(job, target, file));
}

void CheckDownloaded(SyncJob& job, const FileTransfer& file) {
    if (job.state.FTPSize >= 0 && GetLocalFileSize(file.target) != job.state.FTPSize) {
        ReportError(job.state, "Dateigrößen von " + Quoted(file.source) + " und " +
                                   Quoted(file.target) + " nach Download nicht identisch");
    }
    try {
        if (file.remoteTime > 0) {
            SetLocalFileModTime(file.target, file.remoteTime);
        }
    } catch (const std::exception&) {
        ReportError(job.state,
                    "Dateidatum von " + Quoted(file.target) + " konnte nicht gesetzt werden");
    }
}

void DownloadFile(SyncJob& job, TransferTarget& target, const std::string& remotePath) {
    FileTransfer file;
    file.source = remotePath;
    const auto local = LocalTargetOf(job, remotePath);
    if (!local) {
        return;
    }
    file.target = file.destination = *local;
    ReadRemoteTime(job, file);
    if (job.loginFailed) {
        return;
    }
    if (file.remoteTime == 0) {
        // a file whose time the server does not give is never downloaded
        if (!job.Cancelled()) {
            ReportNotSaved(job.state, remotePath);
        }
        return;
    }
    if (job.Cancelled()) {
        return;
    }
    DecideCopy(job, target, file);
    if (!file.copy) {
        return;
    }
    ReadExpectedSize(job, file);
    if (job.loginFailed) {
        return;
    }
    TransferAndComplete(job, target, file);
    if (job.loginFailed) {
        return;
    }
    if (file.failed) {
        ReportNotSaved(job.state, remotePath);
        return;
    }
    CheckDownloaded(job, file);
    ReportDownloaded(job.state, remotePath);
}

}  // namespace

void RunDownloadPass(SyncJob& job) {
    const auto target = MakeLocalTarget(job.session);
    RunFilePass(job, job.remoteFiles.Remaining(), job.remoteFolders.size(),
                [&](const std::string& remotePath) { DownloadFile(job, *target, remotePath); });
}

}  // namespace quillav
