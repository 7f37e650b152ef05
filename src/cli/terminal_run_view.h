#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "platform/clock.h"
#include "shell/run_view.h"

namespace quillav::cli {

// Makes Ctrl+C (SIGINT) and SIGTERM set a flag instead of ending the process, so that a run can
// cancel the way the window's "Abbrechen" does and still write its report.
void InstallInterruptHandler();
bool InterruptRequested();

// The closing line of a run: "Erfolgreich abgeschlossen: 2 übertragen, ... Bericht: PATH".
std::string RunSummaryLine(const RunSummary& summary);

// A run shown on the terminal: on an interactive one the title, then one progress line (task,
// current file, per cent, speed) redrawn in place at most ten times a second; on any output one
// closing line with the outcome, the counts and the report's path, so that a script's log says
// how the run ended. Ctrl+C runs the cancel handler once, from ProcessMessages, like the
// cancel button.
class TerminalRunView final : public RunView {
  public:
    TerminalRunView(std::ostream& out, bool interactive, const Clock& clock);

    void SetCancelHandler(std::function<void()> cancel) { cancel_ = std::move(cancel); }

    void ProcessMessages() override;
    void SetActualText(const std::string& text) override;
    void SetActualSpeed(const std::string& text) override;
    void SetActualProgress(int percent) override;
    void SetTotalProgress(int percent) override;
    void BeginRunDisplay(const std::string& title) override;
    void EndRunDisplay() override;
    void SetTrayHint(const std::string& text) override;
    void OpenReport(const std::filesystem::path& file) override;
    void ShowRunError(const std::string& text) override;
    void ShowRunSummary(const RunSummary& summary) override;

  private:
    void Redraw();
    void ClearLine();

    std::ostream& out_;
    bool interactive_;
    const Clock& clock_;
    std::function<void()> cancel_;
    bool cancelled_ = false;
    std::string task_;
    std::string actual_;
    std::string speed_;
    int actualPercent_ = 0;
    int totalPercent_ = 0;
    std::uint32_t lastDraw_ = 0;
    bool lineShown_ = false;
    bool titleShown_ = false;  // no progress line before the title
};

}  // namespace quillav::cli
