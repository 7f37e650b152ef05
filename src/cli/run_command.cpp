/*
 * Runs one stored sync or backup task from the command line and turns how it ended into a process
 * exit code. RunCommand makes three checks in order, each of which can end the command before
 * anything runs: the two arguments, that the task exists, and that no other program holds the
 * task's run lock. Only then does it install the interrupt handler and call RunTask. RunTask
 * builds a terminal view, event log, certificate trust and FTP session, joins them in one
 * RunContext and picks the sync or backup run by task kind.
 */
#include "cli/run_command.h"

#include <unistd.h>

#include <iostream>

#include "assistant/task_locks.h"
#include "backup/backup_run.h"
#include "cli/cli_output.h"
#include "cli/terminal_run_view.h"
#include "logging/event_log.h"
#include "logging/run_frame.h"
#include "platform/regional_format.h"
#include "remote/certificate_trust.h"
#include "remote/ftp_session.h"
#include "scheduling/task_run_lock.h"
#include "shell/program_log.h"
#include "shell/program_options.h"
#include "shell/run_state.h"
#include "shell/session_options.h"
#include "shell/working_folders.h"
#include "store/task_store.h"
#include "sync/sync_run.h"

namespace quillav::cli {
namespace {

constexpr int kExitNotCompleted = 3;

int ExitCodeOf(RunOutcome outcome) {
    switch (outcome) {
        case RunOutcome::Success:
            return kExitOk;
        case RunOutcome::CompletedWithErrors:
        case RunOutcome::UnexpectedError:
            return kExitFailed;
        case RunOutcome::Cancelled:
        case RunOutcome::LoginFailed:
        case RunOutcome::Aborted:
            return kExitNotCompleted;
    }
    // Reached only for a value outside the listed enumerators, which then counts as a failure.
    return kExitFailed;
}

struct RunRequest {
    TaskKind kind;
    std::string name;
};

RunOutcome RunTask(const RunRequest& request, SettingsStore& store, const WorkingFolders& folders,
                   std::ostream& out) {
    const ProgramOptions options = LoadOptions(store);
    const RegionalFormat format;
    const Clock& clock = DefaultClock();
    RunState state;
    // The view draws its progress line only when standard output is a terminal; piped output gets
    // only the closing line.
    TerminalRunView view(out, ::isatty(STDOUT_FILENO) != 0, clock);
    // The log is given a callback that pumps the view, so a pending Ctrl+C is noticed and the
    // progress line redrawn while the log is in use.
    EventLog log(folders.appDataPath, format, clock, [&view] { view.ProcessMessages(); });
    WriteTempFolderReplaced(log, folders);
    CertificateTrust trust(store);
    FtpSession session(trust, state, view, clock, format);
    ApplyProgramOptions(session, options);
    // Ctrl+C reaches the session only through this handler, which the view runs from
    // ProcessMessages.
    view.SetCancelHandler([&session] { session.CancelRun(); });
    RunContext context{store, state, view, clock, format, options, folders, log};
    return request.kind == TaskKind::Sync ? RunSyncTask(context, session, request.name)
                                          : RunBackupTask(context, session, request.name);
}

}  // namespace

int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 2 || (args[0] != "sync" && args[0] != "backup")) {
        err << "quillav-cli run: erwartet wird \"run sync NAME\" oder \"run backup NAME\".\n";
        return kExitUsage;
    }
    const RunRequest request{args[0] == "sync" ? TaskKind::Sync : TaskKind::Backup, args[1]};
    SettingsStore store(SettingsStore::DefaultFile());
    TaskStore tasks(store);
    if (!tasks.TaskExists(request.kind, request.name)) {
        err << "quillav-cli run: Es gibt keinen "
            << (request.kind == TaskKind::Sync ? "Synchronisations" : "Backup") << "-Auftrag \""
            << request.name << "\".\n";
        return kExitUsage;
    }
    const WorkingFolders folders = SettleWorkingFolders(store);
    // The lock object lives until RunCommand returns, so it spans the whole run.
    const auto lock = TryLockTaskRun(folders.appDataPath, request.kind, request.name);
    if (!lock) {
        err << "quillav-cli run: Der Auftrag \"" << request.name
            << "\" wird bereits in einem anderen Programm durchgeführt.\n";
        return kExitNotCompleted;
    }
    // Installed only after every check, so a Ctrl+C during the checks still ends the process the
    // default way.
    InstallInterruptHandler();
    return ExitCodeOf(RunTask(request, store, folders, out));
}

}  // namespace quillav::cli
