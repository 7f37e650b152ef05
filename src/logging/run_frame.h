#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "logging/event_log.h"
#include "platform/clock.h"
#include "platform/regional_format.h"
#include "platform/settings_store.h"
#include "platform/sleep_inhibitor.h"
#include "shell/program_options.h"
#include "shell/program_version.h"
#include "shell/run_outcome.h"
#include "shell/run_state.h"
#include "shell/run_view.h"
#include "shell/working_folders.h"
#include "store/task_records.h"

namespace quillav {

// What every run works with, owned by the window (or quillav-cli) and lent to the run.
struct RunContext {
    SettingsStore& settings;
    RunState& state;
    RunView& view;
    const Clock& clock;
    const RegionalFormat& format;
    const ProgramOptions& options;
    const WorkingFolders& folders;
    EventLog& eventLog;
};

// The frame around one run of a task: it takes the window over, starts the report and the
// event-log entries, and afterwards closes and writes the report, stores the run times and
// hands the window back. A run adds its own lines to the run state's lists and tells the
// frame its outcome; RunInFrame does the rest.
class RunFrame {
  public:
    RunFrame(RunContext& context, TaskKind kind, std::string taskName);
    ~RunFrame();
    RunFrame(const RunFrame&) = delete;
    RunFrame& operator=(const RunFrame&) = delete;

    // Takes the window over and starts the report's header.
    void Begin();

    // The outcome, as the run learns it. A cancel is the run state's ExecutionCancelled.
    // `reason` replaces the usual "FTP-Login wiederholt fehlgeschlagen" when the failure is
    // better told (a certificate nobody trusts).
    void SetLoginFailed(std::optional<std::string> reason = std::nullopt);
    void SetAborted(std::string reason);
    bool LoginFailed() const { return loginFailed_; }
    bool Aborted() const { return aborted_; }
    const std::string& AbortReason() const { return abortReason_; }

    // A successful backup's "Ziel:" and "Größe:" header lines, placed when the report closes.
    void SetBackupTarget(std::string archivePath, std::int64_t sizeBytes);
    // A synchronisation's "Quelle:" and "Ziel:" header lines and their empty line, added once
    // it has logged in; they stay in the header whatever body lines came before.
    void AddSourceAndTargetLines(const std::string& source, const std::string& target);

    // Places the closing block for the outcome and writes the event log's end entry.
    void Close();
    // The same for an error that the run's own code did not handle; nothing when the run
    // had been cancelled.
    void CloseOnUnexpectedError(const std::string& message);
    // Writes and perhaps opens the report, stores the run times and hands the window back.
    // Runs every step even when one of them fails.
    void Finish() noexcept;
    // The run's counts and closing reason; taken before Finish, which empties the lists.
    RunSummary Summarise(RunOutcome outcome) const;
    bool ReportWritten() const { return reportWritten_; }

    RunContext& Context() { return context_; }
    TaskKind Kind() const { return kind_; }
    const std::string& TaskName() const { return taskName_; }
    DateTime StartOfRun() const { return startOfRun_; }
    const ProgramVersion& Version() const { return version_; }
    const std::string& ReportPath() const { return reportPath_; }

  private:
    void ClearOutcome();
    void ClearRunLists();
    void DeleteOldReport();
    void WriteStartEntry();
    void StartReportHeader();
    void ResetProgress();
    void ShowRunStarting();

    void PlaceClosingBlock(const std::optional<std::string>& abortReason);
    void PlaceBackupTargetLines();

    bool WriteReport();
    void OpenReportWhenAsked(bool reportWritten);
    void StoreRunTimes();
    void UpdateTaskRow();
    void HandWindowBack();

    RunContext& context_;
    TaskKind kind_;
    std::string taskName_;
    DateTime startOfRun_ = 0;
    ProgramVersion version_;
    std::string reportPath_;
    bool loginFailed_ = false;
    std::optional<std::string> loginFailedReason_;
    bool aborted_ = false;
    std::string abortReason_;
    bool closed_ = false;
    std::string closingReason_;
    bool reportWritten_ = false;
    std::size_t headerLineCount_ = 0;  // LogMessages before the first body line
    std::optional<std::string> backupArchivePath_;
    std::int64_t backupArchiveSize_ = 0;
    std::optional<DateTime> nextExec_;
    std::unique_ptr<SleepInhibitor> sleepInhibitor_;
};

// Runs `work` inside the frame: Begin, then `work` guarded so that an error escaping it ends
// the run through the unexpected-error path (nothing of it reaches the caller), then Close
// and Finish; last the view's ShowRunSummary.
RunOutcome RunInFrame(RunContext& context, TaskKind kind, const std::string& taskName,
                      const std::function<void(RunFrame&)>& work);

}  // namespace quillav
