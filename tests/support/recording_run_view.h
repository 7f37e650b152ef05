#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell/run_view.h"

namespace quillav::test {

// A RunView that records what the engine shows. onProcessMessages runs inside every
// ProcessMessages call, where a click of the window would arrive (e.g. to cancel the run).
class RecordingRunView final : public RunView {
  public:
    void ProcessMessages() override {
        ++processMessagesCount;
        if (onProcessMessages) {
            onProcessMessages();
        }
    }
    void SetActualText(const std::string& text) override { actualTexts.push_back(text); }
    void SetActualSpeed(const std::string& text) override { speeds.push_back(text); }
    void SetActualProgress(int percent) override { actualProgress.push_back(percent); }
    void SetTotalProgress(int percent) override { totalProgress.push_back(percent); }

    int processMessagesCount = 0;
    std::function<void()> onProcessMessages;
    std::vector<std::string> actualTexts;
    std::vector<std::string> speeds;
    std::vector<int> actualProgress;
    std::vector<int> totalProgress;
};

}  // namespace quillav::test
