#pragma once

#include "shell/run_view.h"

namespace quillav {

class MainWindow;

// How a run shows itself in the window: the execution page with its bars and labels, the
// navigation held, the tray icon animated, the scheduler stopped, the task's row, the report
// opened, and the two questions a run may ask.
class ExecutionRunView final : public RunView {
  public:
    explicit ExecutionRunView(MainWindow& window) : window_(window) {}

    void ProcessMessages() override;
    void SetActualText(const std::string& text) override;
    void SetActualSpeed(const std::string& text) override;
    void SetActualProgress(int percent) override;
    void SetTotalProgress(int percent) override;
    void BeginRunDisplay(const std::string& title) override;
    void EndRunDisplay() override;
    void SetTrayHint(const std::string& text) override;
    void StopScheduler() override;
    void ArmScheduler() override;
    void UpdateTaskRow(TaskKind kind, const std::string& name, const std::string& nextRun,
                       const std::string& lastRun) override;
    void OpenReport(const std::filesystem::path& file) override;
    void ShowRunError(const std::string& text) override;
    SkipAnswer AskSkipFile(const std::string& question) override;

  private:
    MainWindow& window_;
};

}  // namespace quillav
