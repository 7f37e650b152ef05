#include "sync/download_pass.h"

#include <exception>
#include <optional>
#include <vector>

#include "platform/local_files.h"
#include "remote/ftp_session.h"
#include "remote/remote_times_ahead.h"
#include "shell/run_state.h"
#include "sync/file_pass.h"
#include "sync/file_replace.h"
#include "sync/local_case.h"
#include "sync/reconnect.h"
#include "sync/sync_job.h"
#include "sync/sync_report.h"
#include "sync/transfer_target.h"

namespace quillav {
namespace {

// Whether the pass can fetch the remote file at all: its name leads to a local path below the
// root and can go into a command.
bool CanDownload(const SyncJob& job, const std::string& remotePath) {
    return FtpCanSend(remotePath) && LocalPathOf(job.settings.roots, remotePath).has_value();
}

// The local path of the remote file; nullopt (with its lines) for a name that could lead out
// of the local root or cannot be sent. The local copy of a name that cannot be sent is left
// alone, not taken for surplus.
std::optional<std::string> LocalTargetOf(SyncJob& job, const std::string& remotePath) {
    auto local = LocalPathOf(job.settings.roots, remotePath);
    if (!local || !FtpCanSend(remotePath)) {
        if (local) {
            job.ForgetTargetFile(*local);
        }
        ReportInvalidFileName(job.state, remotePath);
        return std::nullopt;
    }
    const auto serverHolds = [&job](const std::string& localPath) {
        return job.remoteFiles.Holds(RemotePathOf(job.settings.roots, localPath));
    };
    ClaimLocalEntry(job.localFiles, *local, serverHolds);
    return local;
}

// The server's time of the file; 0 when it gives none. Ends the pass when the log-in failed.
void ReadRemoteTime(SyncJob& job, FileTransfer& file, RemoteTimesAhead& times,
                    const RemoteTimesAhead::Upcoming& upcoming) {
    const auto time = CallWithReconnect(job, [&] { return times.TimeOf(file.source, upcoming); });
    if (!time && !job.loginFailed && !job.Cancelled()) {
        ReportError(job.state,
                    "Dateidatum von " + Quoted(file.source) + " konnte nicht ermittelt werden");
    }
    file.remoteTime = time.value_or(0);
}

void ReadExpectedSize(SyncJob& job, const FileTransfer& file) {
    FtpClient& client = job.session.Client();
    job.state.FTPSize =
        CallWithReconnect(job, [&] { return client.Size(file.source); }).value_or(-1);
    if (!job.loginFailed && job.state.FTPSize == -1) {
        ReportError(job.state, SizeUnknownText(file.source));
    }
}

// The size was compared before the copy took the final name.
void GiveLocalTime(SyncJob& job, const FileTransfer& file) {
    try {
        if (file.remoteTime > 0) {
            SetLocalFileModTime(file.target, file.remoteTime);
        }
    } catch (const std::exception&) {
        ReportError(job.state, TimeNotSetText(file.target));
    }
}

void DownloadFile(SyncJob& job, TransferTarget& target, const std::string& remotePath,
                  RemoteTimesAhead& times, const RemoteTimesAhead::Upcoming& upcoming) {
    FileTransfer file;
    file.source = remotePath;
    const auto local = LocalTargetOf(job, remotePath);
    if (!local) {
        return;
    }
    file.target = file.destination = *local;
    ReadRemoteTime(job, file, times, upcoming);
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
    // only an existing copy needs the temporary name
    if (target.HoldsFile(file.target) && !DecideReplace(job, target, file, file.target)) {
        return;
    }
    ReadExpectedSize(job, file);
    if (job.loginFailed) {
        return;
    }
    file.expectedSize = job.state.FTPSize;
    file.failed = !TransferAndReplace(job, target, file);
    if (job.loginFailed) {
        return;
    }
    if (file.failed) {
        ReportNotSaved(job.state, remotePath);
        return;
    }
    GiveLocalTime(job, file);
    ReportDownloaded(job.state, remotePath);
}

}  // namespace

void RunDownloadPass(SyncJob& job) {
    const auto target = MakeLocalTarget(job.session);
    const std::vector<std::string> sources = job.remoteFiles.Remaining();
    // downloads change no remote file: a time asked ahead still holds when its file comes
    RemoteTimesAhead times(job.session.Client());
    RunFilePass(job, sources, job.remoteFolders.size(), [&](std::size_t position) {
        DownloadFile(job, *target, sources[position], times,
                     RemoteTimesAhead::Following(sources, position, [&job](const auto& path) {
                         return CanDownload(job, path);
                     }));
    });
}

}  // namespace quillav
