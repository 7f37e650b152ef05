#pragma once

#include <string>

#include "logging/event_log.h"
#include "shell/working_folders.h"

namespace quillav {

// The caption at the foot of the window; the start entry names it too.
inline constexpr const char* kEditionCaption = "Quillaverendorix Standard Edition";

// The event-log entries of the program itself: its start (with the version), its end, a task
// the scheduler had to hold back because handling it failed, and a temporary folder of its own.
void WriteProgramStarted(EventLog& log, const std::string& edition);
void WriteProgramEnded(EventLog& log);
void WriteSchedulingHeldBack(EventLog& log, const std::string& task, const std::string& reason);
// When the default temporary folder was refused at start: which folder is used instead, and why.
void WriteTempFolderReplaced(EventLog& log, const WorkingFolders& folders);

}  // namespace quillav
