/*
 * Drives one backup task inside the run frame: it loads the task, logs in, then selects, filters
 * and downloads the remote files before the archive phase. A run that ends early tells the frame
 * through a login failure or an abort instead of raising. Once the log-in has succeeded,
 * RunCleanup drops the connection, the working archive and the temp files however BackUp is left.
 * Guards that live until BackupInFrame returns wipe the passwords and make the session forget
 * them.
 */
#include "backup/backup_run.h"

#include <initializer_list>
#include <optional>

#include "backup/aes_key_pool.h"
#include "backup/archive_phase.h"
#include "backup/archive_update.h"
#include "backup/backup_job.h"
#include "backup/backup_selection.h"
#include "backup/download_loop.h"
#include "backup/legacy_password.h"
#include "backup/temp_files.h"
#include "backup/working_archive.h"
#include "backup/write_access.h"
#include "logging/one_command_rule.h"
#include "platform/secret_text.h"
#include "remote/ftp_session.h"
#include "shell/run_state.h"
#include "shell/task_lock.h"
#include "store/task_store.h"

namespace quillav {
namespace {

// Whatever happens after a successful log-in: the connection is dropped, and the temporary
// files go even when an unexpected error ends the run.
class RunCleanup {
  public:
    explicit RunCleanup(BackupJob& job) : job_(job) {}
    // This runs after BackUp's own steps and also during an exception unwind; the working archive
    // is released before its temp files are deleted.
    ~RunCleanup() {
        job_.session.DropConnection();
        job_.archive.reset();
        DeleteTempFilesQuietly(job_);
    }
    RunCleanup(const RunCleanup&) = delete;
    RunCleanup& operator=(const RunCleanup&) = delete;

  private:
    BackupJob& job_;
};

// Values a run cannot do without: a missing one ends the run through the frame's
// unexpected-error path.
void RequireArchiveValues(const BackupTask& task) {
    RequireTaskValues(task, {"Create", "Instances", "FullBackup"});
    if (!task.fullBackup) {
        // Only incremental runs need the combine settings, and the count and executable are needed
        // only when combining is enabled.
        RequireTaskValues(task, {"CombineEnabled"});
        if (task.combineEnabled) {
            RequireTaskValues(task, {"CombineCount", "CombinedExec"});
        }
    }
}

void PrepareArchive(BackupJob& job, const BackupTask& task) {
    job.password = task.archivePassword;
    // With an empty password no key pools are made and sealArchive stays false.
    if (!job.password.empty()) {
        job.aesKeys = std::make_unique<AesKeyPool>(job.password);
        job.legacyPassword = LegacyArchivePassword(job.password);
    }
    RequireArchiveValues(task);
    job.plan = PlanArchive(task, job.store);
    // The legacy keys serve only an update of an existing archive, so this waits until PlanArchive
    // has fixed the mode.
    if (!job.legacyPassword.empty() && !job.FullMode()) {
        job.legacyKeys = std::make_unique<AesKeyPool>(job.legacyPassword);
    }
    job.sealArchive = !task.fullBackup && !job.password.empty();
}

// Steps from the selection to the end of the downloads; ends early on a cancel or an abort.
void SelectAndDownload(BackupJob& job, RunFrame& frame, const BackupTask& task) {
    job.filters = PreparePathFilterLists(task.includes, task.excludes);
    SelectRemoteEntries(job, task);
    if (job.Cancelled()) {
        return;
    }
    try {
        // A temp folder that cannot be made aborts the run with the error's own message.
        MakeTempFolder(job);
    } catch (const TempFolderError& error) {
        frame.SetAborted(error.what());
        return;
    }
    PrepareArchive(job, task);
    // Leftovers of the working archive are removed only when RunsAlone found no other run of this
    // task.
    if (job.aloneWithTask) {
        RemoveWorkingLeftovers(job.plan.path);
    }
    // Both filters run before any server command is sent for the files, and the write check needs
    // the path the plan set.
    DropDuplicates(job);
    DropUnsafeNames(job);
    if (!CanWriteArchive(job.plan.path)) {
        frame.SetAborted("Kein Schreibzugriff auf \"" + job.plan.path + "\"");
        return;
    }
    if (!job.FullMode()) {
        PrepareArchiveUpdate(job);
    }
    RunDownloadLoop(job);
}

void BackUp(BackupJob& job, RunFrame& frame, const BackupTask& task) {
    RunCleanup cleanup(job);
    SelectAndDownload(job, frame, task);
    // The connection is dropped here as well, so the archive phase runs without one; the cleanup's
    // drop repeats this on every exit.
    job.session.DropConnection();
    if (job.loginFailed) {
        frame.SetLoginFailed(job.session.CertificateRefusal());
    }
    // The archive phase runs only when selection and downloads ended without a cancel, a failed
    // log-in or an abort.
    if (!job.Cancelled() && !job.loginFailed && !frame.Aborted()) {
        RunArchivePhase(job, frame);
    }
    // This is reached only without an exception; on the other path the cleanup's quiet deletion
    // covers it.
    DeleteTempFiles(job);
}

void BackupInFrame(RunFrame& frame, FtpSession& session) {
    RunContext& context = frame.Context();
    TaskStore store(context.settings);
    BackupTask task = store.LoadBackupTask(frame.TaskName());
    // Both passwords are wiped when the function returns, whichever way it returns.
    const WipedAtEnd wipe{&task.archivePassword, &task.connection.password};
    const PasswordForgottenAtEnd forget(session);
    RequireConnectionValues(task);
    if (!session.LogIn(task.connection)) {
        frame.SetLoginFailed(session.CertificateRefusal());
        // A failed first log-in skips the whole backup, so no RunCleanup is ever made.
        return;
    }
    OneCommandRule oneCommandRule(context, session);
    BackupJob job(context, session, store, frame.TaskName());
    std::optional<RunLock> lock;
    // The optional lock stays held until BackupInFrame returns, which covers the whole backup.
    job.aloneWithTask = RunsAlone(context.folders, TaskKind::Backup, frame.TaskName(), lock);
    BackUp(job, frame, task);
}

}  // namespace

RunOutcome RunBackupTask(RunContext& context, FtpSession& session, const std::string& taskName) {
    // The lambda holds session by reference; RunInFrame calls it with the frame and builds the
    // outcome from what the frame recorded.
    return RunInFrame(context, TaskKind::Backup, taskName,
                      [&session](RunFrame& frame) { BackupInFrame(frame, session); });
}

}  // namespace quillav
