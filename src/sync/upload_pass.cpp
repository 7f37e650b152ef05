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

// The pass over the local files, which asks the server's times of the files ahead together.
class UploadPass {
  public:
    explicit UploadPass(SyncJob& job)
        : job_(job),
          sources_(job.localFiles.begin(), job.localFiles.end()),
          target_(MakeRemoteTarget(job.session)),
          times_(job.session.Client()) {}

    void Run() {
        RunFilePass(job_, sources_, job_.localFolders.size(), [this](std::size_t position) {
            position_ = position;
            UploadFile(sources_[position]);
        });
    }

  private:
    void UploadFile(const std::string& localPath);

    // The remote paths of the next files whose time the pass will ask (not those it will know
    // absent), as far as `count` files ahead.
    std::vector<std::string> Upcoming(std::size_t count) const {
        std::vector<std::string> paths;
        const std::size_t end = std::min(sources_.size(), position_ + 1 + count);
        for (std::size_t index = position_ + 1; index < end; ++index) {
            std::string path = RemotePathOf(job_.settings.roots, sources_[index]);
            if (!KnownAbsent(job_, path, job_.sourceRemotePaths.count(path) == 0)) {
                paths.push_back(std::move(path));
            }
        }
        return paths;
    }

    SyncJob& job_;
    const std::vector<std::string> sources_;
    std::unique_ptr<TransferTarget> target_;
    RemoteTimesAhead times_;
    std::size_t position_ = 0;
};

void UploadPass::UploadFile(const std::string& localPath) {
    SyncJob& job = job_;  // the steps below are written for the run's job and target
    TransferTarget& target = *target_;
    FileTransfer file;
    file.source = localPath;
    file.target = RemotePathOf(job.settings.roots, localPath);
    file.destination = file.target;
    job.remoteFiles.Remove(file.target);
    const bool absent =
        KnownAbsent(job, file.target, job.sourceRemotePaths.insert(file.target).second);
    file.remoteTime = absent ? 0 : RemoteTimeOrZero(times_, file.target, [this](std::size_t count) {
        return Upcoming(count);
    });
    if (job.Cancelled()) {
        return;
    }
    // whatever follows may change the file and its temporary name
    times_.Forget(file.target);
    times_.Forget(TemporaryNameOf(file.target));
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
    UploadPass(job).Run();
}

}  // namespace quillav
