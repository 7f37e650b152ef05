#pragma once

#include <filesystem>
#include <string>

#include "shell/run_outcome.h"
#include "store/task_records.h"

namespace quillav {

// The answers to the question about a file that could not be put into an archive.
enum class SkipAnswer { Abort, Retry, Ignore };

// The seam between the engine and whatever shows a run: the window, the terminal, or a test's
// recorder. The engine calls it; it never calls into the engine except through the run's
// cancel flag (and, from the cancel button, the session's CancelRun).
class RunView {
  public:
    virtual ~RunView() = default;

    // Lets waiting window messages through. Called between steps and at least every 50 ms
    // while a network call blocks; a cancel click is served in here.
    virtual void ProcessMessages() = 0;

    virtual void SetActualText(const std::string& text) = 0;   // RzLabelActual
    virtual void SetActualSpeed(const std::string& text) = 0;  // RzLabelActualSpeed
    virtual void SetActualProgress(int percent) = 0;           // RzProgressBarActual
    virtual void SetTotalProgress(int percent) = 0;            // RzProgressBarTotal

    // The run frame's part of the window. A view without a window may leave these empty.

    // The execution page with the run's title, navigation locked, tray icon animated.
    virtual void BeginRunDisplay(const std::string& /*title*/) {}
    // Back to the task page, navigation unlocked, tray icon still with hint "Quillaverendorix".
    virtual void EndRunDisplay() {}
    virtual void SetTrayHint(const std::string& /*text*/) {}
    // The scheduler's timer: stopped while a run lasts, armed again afterwards.
    virtual void StopScheduler() {}
    virtual void ArmScheduler() {}
    // The task's row in the task list after a run.
    virtual void UpdateTaskRow(TaskKind /*kind*/, const std::string& /*name*/,
                               const std::string& /*nextRun*/, const std::string& /*lastRun*/) {}
    // Opens a finished report with the user's program for it.
    virtual void OpenReport(const std::filesystem::path& /*file*/) {}
    // The message box of a run that ended in an unexpected error.
    virtual void ShowRunError(const std::string& /*text*/) {}
    // The run is over and its report written (or not): how it ended, in a few numbers.
    virtual void ShowRunSummary(const RunSummary& /*summary*/) {}
    // Asks whether to try a file again that could not be put into the archive; `question` is
    // the message box's whole text. A view that cannot ask ignores the file.
    virtual SkipAnswer AskSkipFile(const std::string& /*question*/) { return SkipAnswer::Ignore; }
};

}  // namespace quillav
