/*
 * Wraps one backup or synchronisation run. RunInFrame calls Begin, then the work, then Close or
 * CloseOnUnexpectedError, then Summarise and Finish, in that order. The report grows in the run
 * state's LogMessages; headerLineCount_ marks where the header ends, so that source, target,
 * backup and closing lines can be inserted there after body lines exist. The event log gets a
 * start entry from Begin and one end entry from whichever close comes first, since closed_ keeps a
 * second one out. Finish writes the report and hands the window back, with each step guarded.
 */
#include "logging/run_frame.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "logging/log_text.h"
#include "logging/run_report.h"
#include "scheduling/next_execution.h"
#include "scheduling/task_list_rows.h"
#include "store/task_store.h"

namespace quillav {
namespace {

// The texts in which the two kinds of run differ.
struct KindTexts {
    const char* startAction;
    const char* typeName;
    const char* titleSubject;
    const char* successAction;
    const char* abortAction;
    const char* unexpectedErrorAction;
    const char* unexpectedErrorBox;
};

const KindTexts& TextsOf(TaskKind kind) {
    static const KindTexts backup{
        "Backup-Auftrag gestartet",
        "Backup",
        "Der Backup-Auftrag",
        "Backup abgeschlossen",
        "Backup abgebrochen",
        "Backup-Auftrag abgebrochen",
        "Der Backup-Vorgang wurde abgebrochen:",
    };
    static const KindTexts sync{
        "Synchronisations-Auftrag gestartet",
        "Synchronisation",
        "Der Synchronisations-Auftrag",
        "Synchronisation abgeschlossen",
        "Synchronisation abgebrochen",
        "Synchronisations-Auftrag abgebrochen",
        "Die Synchronisation wurde abgebrochen:",
    };
    // Any kind other than Backup gets the synchronisation texts.
    return kind == TaskKind::Backup ? backup : sync;
}

std::string ProgramAction(const char* action) {
    return LogLabel("Programmaktion:") + action;
}

std::string UnexpectedErrorReason(const std::string& message) {
    return "Unbehandelte Ausnahme (" + message + ")";
}

// The end steps run for every outcome: one that fails must not keep the window locked and the
// scheduler stopped.
template <typename Step>
void RunEndStep(Step&& step) noexcept {
    try {
        step();
    } catch (...) {
        // What this step could not do is lost; the next ones still run.
    }
}

}  // namespace

RunFrame::RunFrame(RunContext& context, TaskKind kind, std::string taskName)
    : context_(context), kind_(kind), taskName_(std::move(taskName)) {}

RunFrame::~RunFrame() = default;

void RunFrame::Begin() {
    // The scheduler stops first so that no other task starts meanwhile; Finish arms it again as
    // its last step.
    context_.view.StopScheduler();
    startOfRun_ = context_.clock.Now();
    // Resets run-state flags that a previous run may have left set.
    ClearOutcome();
    ClearRunLists();
    version_ = GetProgramVersion();
    sleepInhibitor_ =
        std::make_unique<SleepInhibitor>("Auftrag \"" + taskName_ + "\" wird durchgeführt");
    // The report's name depends on the start time and the SaveReports option, so startOfRun_ must
    // already be set.
    reportPath_ = context_.folders.reportsPath +
                  ReportFileName(taskName_, startOfRun_, context_.options.SaveReports);
    DeleteOldReport();
    WriteStartEntry();
    StartReportHeader();
    ResetProgress();
    ShowRunStarting();
}

void RunFrame::ClearOutcome() {
    context_.state.ExecutionCancelled = false;
    context_.state.ErrorsOccured = false;
    loginFailed_ = false;
    loginFailedReason_.reset();
    aborted_ = false;
    abortReason_.clear();
    closed_ = false;
}

void RunFrame::ClearRunLists() {
    RunState& state = context_.state;
    state.ErrorFiles.clear();
    state.DeletedFiles.clear();
    state.SavedFiles.clear();
    state.LogMessages.clear();
}

void RunFrame::DeleteOldReport() {
    std::error_code ignored;  // a report that stays is replaced or kept when writing
    std::filesystem::remove(reportPath_, ignored);
}

void RunFrame::WriteStartEntry() {
    context_.eventLog.WriteLog(ProgramAction(TextsOf(kind_).startAction),
                               LogLabel("Auftragsname:") + taskName_, false, true, false);
}

void RunFrame::StartReportHeader() {
    std::vector<std::string>& lines = context_.state.LogMessages;
    // Assigning replaces the list outright; the two empty strings separate the banner from the
    // task lines.
    lines = BannerLines(version_);
    lines.insert(lines.end(), {"", ""});
    lines.push_back(ReportLabel("Auftrag:") + taskName_);
    lines.push_back(ReportLabel("Typ:") + TextsOf(kind_).typeName);
    if (kind_ == TaskKind::Backup) {
        // A backup's header ends in an empty line, which PlaceBackupTargetLines inserts before; a
        // synchronisation gets its empty line from AddSourceAndTargetLines.
        lines.emplace_back();
    }
    // With a banner of N lines this is N + 5 for a backup and N + 4 for a synchronisation, the
    // index where the first body line lands.
    headerLineCount_ = lines.size();
}

void RunFrame::ResetProgress() {
    RunState& state = context_.state;
    state.FTPSize = -1;
    state.LastRefresh = 0;
    state.LastNoop = 0;
    context_.view.SetActualProgress(0);
    context_.view.SetTotalProgress(0);
    context_.view.SetActualSpeed("");
}

void RunFrame::ShowRunStarting() {
    RunView& view = context_.view;
    view.SetActualText("Auftragsdaten werden geladen...");
    context_.state.CurrentTaskName = taskName_;
    view.SetTrayHint(taskName_ + " (0%)");
    // Lets the window repaint the new texts before the run goes on.
    view.ProcessMessages();
    view.BeginRunDisplay(std::string(TextsOf(kind_).titleSubject) + " \"" + taskName_ +
                         "\" wird momentan durchgeführt.");
    view.SetActualText("FTP-Login wird durchgeführt...");
    view.ProcessMessages();
}

void RunFrame::SetLoginFailed(std::optional<std::string> reason) {
    loginFailed_ = true;
    // A failure without a reason leaves an earlier reason in place, so a specific cause given
    // first is not lost.
    if (reason) {
        loginFailedReason_ = std::move(reason);
    }
}

void RunFrame::SetAborted(std::string reason) {
    aborted_ = true;
    abortReason_ = std::move(reason);
}

void RunFrame::SetBackupTarget(std::string archivePath, std::int64_t sizeBytes) {
    backupArchivePath_ = std::move(archivePath);
    backupArchiveSize_ = sizeBytes;
}

void RunFrame::AddSourceAndTargetLines(const std::string& source, const std::string& target) {
    std::vector<std::string>& lines = context_.state.LogMessages;
    // Inserting at headerLineCount_ puts the lines at the end of the header, whatever body lines
    // were added meanwhile. The count grows by three, so later insertions land after them.
    const auto at = lines.begin() + static_cast<std::ptrdiff_t>(headerLineCount_);
    lines.insert(at, {ReportLabel("Quelle:") + source, ReportLabel("Ziel:") + target, ""});
    headerLineCount_ += 3;
}

void RunFrame::PlaceBackupTargetLines() {
    // Between the type line and the header's empty line.
    std::vector<std::string>& lines = context_.state.LogMessages;
    // headerLineCount_ - 1 is the backup header's trailing empty line, so both lines go just
    // before it. Close calls this only when backupArchivePath_ is set.
    const auto at = lines.begin() + static_cast<std::ptrdiff_t>(headerLineCount_ - 1);
    lines.insert(at,
                 {ReportLabel("Ziel:") + *backupArchivePath_,
                  ReportLabel("Größe:") + ArchiveSizeText(backupArchiveSize_, context_.format)});
    headerLineCount_ += 2;
}

void RunFrame::PlaceClosingBlock(const std::optional<std::string>& abortReason) {
    std::vector<std::string> block{
        ReportLabel("Gestartet:") + RegionalMoment(startOfRun_, context_.format),
        ReportLabel("Beendet:") + RegionalMoment(context_.clock.Now(), context_.format),
        "",
    };
    if (abortReason) {
        block.insert(block.end(), {ReportLabel("Abbruch:") + *abortReason, ""});
    }
    std::vector<std::string>& lines = context_.state.LogMessages;
    // The closing block also goes at the end of the header, before all body lines; the empty line
    // pushed at the very end closes the body.
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(headerLineCount_), block.begin(),
                 block.end());
    lines.emplace_back();
    closed_ = true;
}

void RunFrame::Close() {
    if (closed_) {
        return;
    }
    std::optional<std::string> reason;
    // The order decides the reason: a cancel comes first, then a login failure, then an abort.
    // Example: a run that was cancelled and also failed to log in reports "Manueller
    // Benutzerabbruch". Backup target lines are placed only when none of these applies.
    if (context_.state.ExecutionCancelled) {
        reason = "Manueller Benutzerabbruch";
    } else if (loginFailed_) {
        reason = loginFailedReason_.value_or("FTP-Login wiederholt fehlgeschlagen");
    } else if (aborted_) {
        reason = abortReason_;
    } else if (kind_ == TaskKind::Backup && backupArchivePath_) {
        PlaceBackupTargetLines();
    }
    PlaceClosingBlock(reason);
    closingReason_ = reason.value_or("");
    const KindTexts& texts = TextsOf(kind_);
    if (reason) {
        // Any reason marks the run as having errors, which the "on errors" report rule then sees.
        context_.state.ErrorsOccured = true;
        context_.eventLog.WriteLog(ProgramAction(texts.abortAction), LogLabel("Grund:") + *reason,
                                   true, true, false);
    } else {
        context_.eventLog.WriteLog(ProgramAction(texts.successAction), "", true, true, false);
    }
}

void RunFrame::CloseOnUnexpectedError(const std::string& message) {
    // A cancelled run, or one whose block is already placed, gets no second block, message box or
    // log entry.
    if (context_.state.ExecutionCancelled || closed_) {
        return;
    }
    const std::string reason = UnexpectedErrorReason(message);
    PlaceClosingBlock(reason);
    closingReason_ = reason;
    context_.state.ErrorsOccured = true;
    const KindTexts& texts = TextsOf(kind_);
    // PreventErrors suppresses only the message box; the block and the log entry are still
    // written.
    if (!context_.options.PreventErrors) {
        context_.view.ShowRunError(std::string(texts.unexpectedErrorBox) + "\r\n\r\n" + message);
    }
    context_.eventLog.WriteLog(ProgramAction(texts.unexpectedErrorAction),
                               LogLabel("Grund:") + reason, true, true, false);
}

void RunFrame::Finish() noexcept {
    // reportWritten_ is set inside the first step, so the next step and RunInFrame see whether the
    // file was written; a throw leaves it false.
    RunEndStep([&] { reportWritten_ = WriteReport(); });
    RunEndStep([&] { OpenReportWhenAsked(reportWritten_); });
    RunEndStep([&] { StoreRunTimes(); });
    RunEndStep([&] { UpdateTaskRow(); });
    RunEndStep([&] { ClearRunLists(); });
    // Releasing the inhibitor lets the system sleep again.
    RunEndStep([&] { sleepInhibitor_.reset(); });
    RunEndStep([&] { HandWindowBack(); });
    RunEndStep([&] { context_.view.ArmScheduler(); });
}

bool RunFrame::WriteReport() {
    RunState& state = context_.state;
    // The header and body go out with the flag false and the lists afterwards with true; if this
    // first write fails, no list is written.
    if (!WriteLinesToFile(reportPath_, state.LogMessages, false)) {
        return false;  // nothing to add the lists to
    }
    for (std::vector<std::string>* list : {&state.ErrorFiles, &state.DeletedFiles}) {
        if (!list->empty()) {
            // The empty line ends the list in the file; Summarise has already counted, and
            // ClearRunLists empties the list later.
            list->emplace_back();
            WriteLinesToFile(reportPath_, *list, true);
        }
    }
    if (!state.SavedFiles.empty()) {
        WriteLinesToFile(reportPath_, state.SavedFiles, true);
    }
    return true;
}

void RunFrame::OpenReportWhenAsked(bool reportWritten) {
    const RunState& state = context_.state;
    const int rule = context_.options.ShowReports;
    const bool wanted =
        rule == kShowReportsAlways ||
        (rule == kShowReportsOnErrors && (state.ErrorsOccured || !state.ErrorFiles.empty()));
    if (wanted && reportWritten) {
        context_.view.OpenReport(reportPath_);
    }
}

void RunFrame::StoreRunTimes() {
    const DateTime next =
        ComputeNextExecution(context_.settings, context_.clock, taskName_, KindKeyName(kind_));
    // If computing or storing throws, nextExec_ stays empty and UpdateTaskRow leaves the row as it
    // is.
    TaskStore(context_.settings).WriteRunTimes(kind_, taskName_, next, startOfRun_);
    nextExec_ = next;
}

void RunFrame::UpdateTaskRow() {
    if (!nextExec_) {
        return;  // the run times could not be told
    }
    const std::string nextRun =
        *nextExec_ == 0 ? "manuell" : FormatTaskListMoment(*nextExec_, context_.format);
    context_.view.UpdateTaskRow(kind_, taskName_, nextRun,
                                FormatTaskListMoment(startOfRun_, context_.format));
}

RunSummary RunFrame::Summarise(RunOutcome outcome) const {
    const RunState& state = context_.state;
    RunSummary summary;
    summary.outcome = outcome;
    summary.reason = closingReason_;
    summary.transferred = static_cast<int>(state.SavedFiles.size());
    summary.deleted = static_cast<int>(state.DeletedFiles.size());
    const auto count = [](const std::vector<std::string>& lines, const char* label) {
        const std::string prefix = ReportLabel(label);
        // Only lines that start with the padded label count, so a line that has the word elsewhere
        // does not.
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const auto& line) {
            return line.starts_with(prefix);
        }));
    };
    summary.errors = count(state.LogMessages, "Fehler:");
    summary.notSaved = count(state.ErrorFiles, "Nicht gesichert:");
    summary.notDeleted = count(state.ErrorFiles, "Nicht gelöscht:");
    summary.reportPath = reportPath_;
    return summary;
}

void RunFrame::HandWindowBack() {
    context_.view.SetTrayHint("Quillaverendorix");
    context_.view.EndRunDisplay();
}

namespace {

// The fixed order lets a cancel outrank an unexpected error, and an unexpected error outrank a
// login failure or abort set before it.
RunOutcome OutcomeOf(const RunFrame& frame, const RunState& state, bool unexpectedError) {
    if (state.ExecutionCancelled) {
        return RunOutcome::Cancelled;
    }
    if (unexpectedError) {
        return RunOutcome::UnexpectedError;
    }
    if (frame.LoginFailed()) {
        return RunOutcome::LoginFailed;
    }
    if (frame.Aborted()) {
        return RunOutcome::Aborted;
    }
    if (state.ErrorsOccured || !state.ErrorFiles.empty()) {
        return RunOutcome::CompletedWithErrors;
    }
    return RunOutcome::Success;
}

}  // namespace

RunOutcome RunInFrame(RunContext& context, TaskKind kind, const std::string& taskName,
                      const std::function<void(RunFrame&)>& work) {
    RunFrame frame(context, kind, taskName);
    frame.Begin();
    bool unexpectedError = false;
    try {
        work(frame);
        frame.Close();
    } catch (const std::exception& error) {
        unexpectedError = true;
        frame.CloseOnUnexpectedError(error.what());
    } catch (...) {
        unexpectedError = true;
        frame.CloseOnUnexpectedError("Unbekannter Fehler");
    }
    // Taken before Finish, which empties the run's lists.
    const RunOutcome outcome = OutcomeOf(frame, context.state, unexpectedError);
    RunSummary summary = frame.Summarise(outcome);
    frame.Finish();
    // Read after Finish, because the report is written there; the counts were taken before.
    summary.reportWritten = frame.ReportWritten();
    // Guarded as well, so an error while showing the summary does not reach the caller.
    RunEndStep([&] { context.view.ShowRunSummary(summary); });
    return outcome;
}

}  // namespace quillav
