/*
 * Runs one stored synchronisation task inside a run frame. It loads the task, logs in and builds
 * the job from the task's values. Then it checks the local root, scans the remote side and then
 * the local side. It runs the folder pass, the upload or download pass and, when the task asks for
 * it, the deletion pass. Each step is skipped once the job is cancelled or the frame has been
 * aborted. The password is wiped when SyncInFrame returns. After a successful log-in the
 * connection is dropped on every way out, including exceptions.
 */
#include "sync/sync_run.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "logging/one_command_rule.h"
#include "logging/run_frame.h"
#include "platform/secret_text.h"
#include "remote/ftp_session.h"
#include "remote/tree_scanner.h"
#include "store/task_store.h"
#include "sync/deletion_pass.h"
#include "sync/download_pass.h"
#include "sync/folder_structure_pass.h"
#include "sync/make_remote_path.h"
#include "sync/sync_job.h"
#include "sync/upload_pass.h"

namespace quillav {
namespace {

// Whatever happens after a successful log-in, the connection is dropped at the end.
class ConnectionGuard {
  public:
    explicit ConnectionGuard(FtpSession& session) : session_(session) {}
    ~ConnectionGuard() { session_.DropConnection(); }
    ConnectionGuard(const ConnectionGuard&) = delete;
    ConnectionGuard& operator=(const ConnectionGuard&) = delete;

  private:
    FtpSession& session_;
};

// Maps the stored task's fields onto the run's settings. Both roots get their trailing "/" here.
SyncSettings SettingsOf(const SyncTask& task) {
    SyncSettings settings;
    settings.roots = FormSyncRoots(task.localDir, task.ftpDir);
    settings.upload = task.localToFtp;
    settings.recursive = task.syncSubfolders;
    settings.skipEqualDates = task.skipEqualDates;
    settings.deleteFiles = task.deleteFiles;
    return settings;
}

// A cancel by the user and an abort set on the frame both end the run.
bool Stopped(const SyncJob& job, const RunFrame& frame) {
    return job.Cancelled() || frame.Aborted();
}

bool IsFolder(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

// On upload the local root is the source and must exist. On download it is the target and is
// created when missing; a failure to create it aborts the frame.
void CheckLocalRoot(SyncJob& job, RunFrame& frame) {
    const std::string& root = job.settings.roots.local;
    if (IsFolder(root)) {
        return;
    }
    if (job.settings.upload) {
        frame.SetAborted("Quellverzeichnis \"" + root + "\" existiert nicht");
        return;
    }
    std::error_code error;
    std::filesystem::create_directories(root, error);
    if (!IsFolder(root)) {
        frame.SetAborted("Zielverzeichnis \"" + root + "\" kann nicht erstellt werden");
    }
}

void ScanRemoteSide(SyncJob& job, RunFrame& frame) {
    const std::string& root = job.settings.roots.remote;
    // The root is listed before the scan, so it is a known remote folder even when the scan reads
    // nothing below it.
    job.remoteFolders.insert(root);
    ScanContext scan{job.state, job.view, job.session};
    std::vector<std::string> files;
    const bool complete = ScanRemoteFolder(root, job.settings.recursive, files, &job.remoteFolders,
                                           job.unreadableFolders, job.filters, scan);
    // The files found so far are kept even when the scan was incomplete.
    job.remoteFiles = RemoteFileList(std::move(files));
    if (complete || job.Cancelled()) {
        return;
    }
    // On download an unreadable remote root is the source, so the run aborts. On upload it is the
    // target and only needs to exist: it is entered, or created when entering fails.
    if (!job.settings.upload) {
        frame.SetAborted("Quellverzeichnis \"" + root + "\" kann nicht gelesen werden");
    } else if (!job.session.EnterFolder(root) && !MakeRemotePath(job.session, root)) {
        frame.SetAborted("Zielverzeichnis \"" + root + "\" kann nicht erstellt werden");
    }
}

void ScanLocalSide(SyncJob& job) {
    const std::string& root = job.settings.roots.local;
    // The local root is listed as a folder alongside those the scan finds below it.
    job.localFolders.insert(root);
    ScanContext scan{job.state, job.view, job.session};
    ScanLocalFolder(root, job.filters, job.settings.recursive, job.localFiles, job.localFolders,
                    scan);
}

void RunPasses(SyncJob& job, RunFrame& frame) {
    if (Stopped(job, frame)) {
        return;
    }
    RunFolderStructurePass(job);
    if (Stopped(job, frame)) {
        return;
    }
    if (job.settings.upload) {
        RunUploadPass(job);
    } else {
        RunDownloadPass(job);
    }
    // The deletion pass is skipped after a cancel, an abort or a failed reconnect, so surplus
    // entries are not judged on an unfinished match.
    if (job.settings.deleteFiles && !Stopped(job, frame) && !job.loginFailed) {
        RunDeletionPass(job);
    }
}

void Synchronise(SyncJob& job, RunFrame& frame) {
    const SyncRoots& roots = job.settings.roots;
    if (job.settings.upload) {
        frame.AddSourceAndTargetLines(roots.local, roots.remote);
    } else {
        frame.AddSourceAndTargetLines(roots.remote, roots.local);
    }
    CheckLocalRoot(job, frame);
    if (!Stopped(job, frame)) {
        ScanRemoteSide(job, frame);
    }
    if (!Stopped(job, frame)) {
        ScanLocalSide(job);
    }
    RunPasses(job, frame);
    // loginFailed is set by a reconnect during the passes; the frame then reports it like an
    // initial log-in failure.
    if (job.loginFailed) {
        frame.SetLoginFailed(job.session.CertificateRefusal());
    }
}

void SyncInFrame(RunFrame& frame, FtpSession& session) {
    RunContext& context = frame.Context();
    SyncTask task = TaskStore(context.settings).LoadSyncTask(frame.TaskName());
    // Both guards are in place before the first call that can raise, so the password is dealt with
    // on every way out.
    const WipedAtEnd wipe{&task.connection.password};
    const PasswordForgottenAtEnd forget(session);
    // Connection values are checked before the log-in; the sync values only after it, under the
    // connection guard.
    RequireConnectionValues(task);
    if (!session.LogIn(task.connection)) {
        frame.SetLoginFailed(session.CertificateRefusal());
        return;
    }
    // Declared only after a successful log-in, so a failed one never drops a connection.
    ConnectionGuard dropAtEnd(session);
    OneCommandRule oneCommandRule(context, session);
    RequireTaskValues(task, {"LocalToFTP", "SyncSubfolders", "SkipEqualDates", "DeleteFiles"});
    SyncJob job(context.state, context.view, session, frame.TaskName(), SettingsOf(task),
                PreparePathFilterLists(task.includes, task.excludes));
    Synchronise(job, frame);
}

}  // namespace

RunOutcome RunSyncTask(RunContext& context, FtpSession& session, const std::string& taskName) {
    // The frame runs the task and turns its outcome into the result; nothing is raised to the
    // caller.
    return RunInFrame(context, TaskKind::Sync, taskName,
                      [&session](RunFrame& frame) { SyncInFrame(frame, session); });
}

}  // namespace quillav
