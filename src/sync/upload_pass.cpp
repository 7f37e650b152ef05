#include "sync/upload_pass.h"

#include <exception>

#include "platform/local_files.h"
#include "remote/ftp_session.h"
#include "shell/run_state.h"
#include "sync/file_pass.h"
#include "sync/file_replace.h"
#include "sync/sync_job.h"
#include "sync/sync_report.h"
#include "sync/temporary_name.h"
#include "sync/transfer_target.h"

namespace quillav {
namespace {

// The server's time of a file, 0 when it gives none or the call fails.
DateTime RemoteTimeOrZero(FtpClient& client, const std::string& path) {
    try {
        return client.FileDate(path);
    } catch (const std::exception&) {
        return 0;
    }
}

// The size was compared under the temporary name already; here only its absence shows.
void ReportUploadedSize(SyncJob& job, const FileTransfer& file) {
    job.state.FTPSize = file.arrivedSize;
    if (file.arrivedSize == -1) {
        ReportError(job.state, SizeUnknownText(file.target));
    }
}

void GiveRemoteTime(SyncJob& job, const FileTransfer& file) {
    try {
        job.session.Client().SetModTime(file.target, GetLocalFileModTime(file.source));
    } catch (const std::exception&) {
        ReportError(job.state, TimeNotSetText(file.target));
    }
}

// In a folder this run created, a name no other local entry took yet cannot be there, nor can
// its temporary name: the look-ups before the upload are left out.
bool KnownAbsent(const SyncJob& job, const std::string& remotePath, bool nameIsNew) {
    const std::string folder = remotePath.substr(0, remotePath.rfind('/') + 1);
    return nameIsNew && job.createdFolders.count(folder) > 0 &&
           job.sourceRemotePaths.count(TemporaryNameOf(remotePath)) == 0;
}

void UploadFile(SyncJob& job, TransferTarget& target, const std::string& localPath) {
    FileTransfer file;
    file.source = localPath;
    file.target = RemotePathOf(job.settings.roots, localPath);
    file.destination = file.target;
    job.remoteFiles.Remove(file.target);
    const bool absent =
        KnownAbsent(job, file.target, job.sourceRemotePaths.insert(file.target).second);
    file.remoteTime = absent ? 0 : RemoteTimeOrZero(job.session.Client(), file.target);
    if (job.Cancelled()) {
        return;
    }
    // an upload always goes through the temporary name
    if (!DecideReplace(job, target, file, file.source, absent)) {
        return;
    }
    file.expectedSize = job.state.FTPSize = GetLocalFileSize(file.source);
    file.failed = !TransferAndReplace(job, target, file);
    if (job.loginFailed) {
        return;
    }
    if (file.failed) {
        ReportNotSaved(job.state, localPath);
        return;
    }
    ReportUploadedSize(job, file);
    GiveRemoteTime(job, file);
    ReportUploaded(job.state, localPath);
}

}  // namespace

void RunUploadPass(SyncJob& job) {
    const auto target = MakeRemoteTarget(job.session);
    const std::vector<std::string> sources(job.localFiles.begin(), job.localFiles.end());
    RunFilePass(job, sources, job.localFolders.size(),
                [&](const std::string& localPath) { UploadFile(job, *target, localPath); });
}

}  // namespace quillav
