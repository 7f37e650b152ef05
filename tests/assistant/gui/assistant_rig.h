#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QString>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "assistant/gui/task_assistant.h"
#include "assistant/gui/user_prompts.h"
#include "logging/event_log.h"
#include "platform/regional_format.h"
#include "platform/settings_store.h"
#include "shell/program_options.h"
#include "support/fixed_clock.h"
#include "support/temp_dir.h"

namespace quillav::test {

// A private home, configuration, data and runtime folder for the whole test program, so that
// nothing of the user's is read or written and the path fields start somewhere known.
inline void UsePrivateFolders(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    for (const char* name : {"home", "config", "data", "runtime"}) {
        fs::create_directories(root / name);
    }
    fs::permissions(root / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    qputenv("HOME", QByteArray::fromStdString((root / "home").string()));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((root / "config").string()));
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString((root / "data").string()));
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString((root / "runtime").string()));
    qputenv("QUILLAV_SETTINGS", QByteArray::fromStdString((root / "config/settings.db").string()));
}

// Answers the assistant's questions from a queue (No when it is empty), records them, and
// counts the beeps.
struct PromptRecorder {
    PromptRecorder() {
        Prompts().askYesNo = [this](QWidget*, const QString& text) {
            questions.push_back(text);
            if (answers.empty()) {
                return false;
            }
            const bool answer = answers.front();
            answers.pop_front();
            return answer;
        };
        Prompts().beep = [this] { ++beeps; };
    }
    std::vector<QString> questions;
    std::deque<bool> answers;
    int beeps = 0;
};

// An assistant over a private store, log and clock, as the window holds it.
struct AssistantRig {
    AssistantRig() { assistant.resize(900, 700); }

    std::string Log() const {
        std::ifstream in(dir.Path() / "quillav.log", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The last message the assistant handed to the window's panel, empty for none.
    QString Message() const { return messages.empty() ? QString() : messages.back(); }

    TempDir dir;
    SettingsStore store{dir / "settings.db"};
    ProgramOptions options;
    RegionalFormat format{"C"};
    // Saturday 12 December 2026, 10:00
    FixedClock clock{EncodeDateTime({2026, 12, 12}, {10, 0}), 1000};
    EventLog log{(dir.Path() / "").string(), format, clock};
    PromptRecorder prompts;
    std::vector<QString> messages;
    TaskAssistant assistant{store, options, log, clock,
                            [this](const QString& text) { messages.push_back(text); }};
    QSignalSpy saved{&assistant, &TaskAssistant::Saved};
    QSignalSpy closed{&assistant, &TaskAssistant::Closed};
};

}  // namespace quillav::test
