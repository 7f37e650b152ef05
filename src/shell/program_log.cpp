/*
 * Writes the program's own event-log entries. Each is a "Programmaktion:" line and a detail line
 * built with LogLabel, and the three switches passed to WriteLog differ from entry to entry.
 */
#include "shell/program_log.h"

#include "logging/log_text.h"
#include "shell/program_version.h"

namespace quillav {

void WriteProgramStarted(EventLog& log, const std::string& edition) {
    log.WriteLog(LogLabel("Programmaktion:") + "Quillaverendorix gestartet",
                 LogLabel("Versionsinfo:") + edition + " v" + VersionText(GetProgramVersion()),
                 true, true, true);
}

void WriteProgramEnded(EventLog& log) {
    log.WriteLog(LogLabel("Programmaktion:") + "Quillaverendorix beendet", "", false, true, false);
}

void WriteSchedulingHeldBack(EventLog& log, const std::string& task, const std::string& reason) {
    // An empty task name leaves only the reason; task "Daten" with reason "X" gives "Daten: X".
    const std::string what = task.empty() ? reason : task + ": " + reason;
    log.WriteLog(LogLabel("Programmaktion:") + "Zeitplanung für einen Auftrag ausgesetzt",
                 LogLabel("Grund:") + what, true, true, false);
}

void WriteTempFolderReplaced(EventLog& log, const WorkingFolders& folders) {
    // An empty refusal reason means the default temporary folder was used, and nothing is logged.
    if (folders.tempFolderRefused.empty()) {
        return;
    }
    log.WriteLog(
        LogLabel("Programmaktion:") + "Temporärer Ordner \"" + folders.tempPath + "\" angelegt",
        LogLabel("Grund:") + folders.tempFolderRefused, false, true, false);
}

}  // namespace quillav
