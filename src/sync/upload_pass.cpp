#include "sync/upload_pass.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

#include "platform/local_files.h"
#include "remote/ftp_session.h"
#include "remote/remote_times_ahead.h"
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
DateTime RemoteTimeOrZero(RemoteTimesAhead& times, const std::string& path,
                          const RemoteTimesAhead::Upcoming& upcoming) {
    try {
        return times.TimeOf(path, upcoming);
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

// The remote paths of the files after `position` whose time the pass will ask (not those it
// will know absent).
RemoteTimesAhead::Upcoming UpcomingUploads(const SyncJob& job,
                                           const std::vector<std::string>& sources,
                                           std::size_t position) {
    return [&job, &sources, position](std::size_t count) {
        std::vector<std::string> paths;
        const std::size_t end = std::min(sources.size(), position + 1 + count);
        for (std::size_t index = position + 1; index < end; ++index) {
            std::string path = RemotePathOf(job.settings.roots, sources[index]);
            if (FtpCanSend(path) &&
                !KnownAbsent(job, path, job.sourceRemotePaths.count(path) == 0)) {
                paths.push_back(std::move(path));
            }
        }
        return paths;
    };
}

void UploadFile(SyncJob& job, TransferTarget& target, RemoteTimesAhead& times,
                const std::string& localPath, const RemoteTimesAhead::Upcoming& upcoming) {
    FileTransfer file;
    file.source = localPath;
    file.target = RemotePathOf(job.settings.roots, localPath);
    file.destination = file.target;
    job.remoteFiles.Remove(file.target);
    if (!FtpCanSend(file.target)) {
        ReportInvalidFileName(job.state, localPath);
        return;
    }
    const bool absent =
        KnownAbsent(job, file.target, job.sourceRemotePaths.insert(file.target).second);
    file.remoteTime = absent ? 0 : RemoteTimeOrZero(times, file.target, upcoming);
    if (job.Cancelled()) {
        return;
    }
    // whatever follows may change the file and its temporary name
    times.Forget(file.target);
    times.Forget(TemporaryNameOf(file.target));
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
    RemoteTimesAhead times(job.session.Client());
    RunFilePass(job, sources, job.localFolders.size(), [&](std::size_t position) {
        UploadFile(job, *target, times, sources[position], UpcomingUploads(job, sources, position));
    });
}

}  // namespace quillav
