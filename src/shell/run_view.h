#pragma once

#include <string>

namespace quillav {

// The seam between the engine and whatever shows a run: the window, the terminal, or a test's
// recorder. The engine calls it; it never calls into the engine except through the run's
// cancel flag (and, from the cancel button, the session's Abort and DropConnection).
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
};

}  // namespace quillav
