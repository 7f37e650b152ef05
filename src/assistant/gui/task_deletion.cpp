/*
 * Deletes a stored task after the user confirms, writing the log entry before the store entry is
 * removed. A task that is not in the store returns false without a question, and a No answer also
 * returns false with nothing logged.
 */
#include "assistant/gui/task_deletion.h"

#include <QString>

#include "assistant/gui/user_prompts.h"
#include "logging/event_log.h"
#include "store/task_store.h"

namespace quillav {

bool DeleteTaskAsked(QWidget* parent, SettingsStore& store, EventLog& log, TaskKind kind,
                     const std::string& name) {
    TaskStore tasks(store);
    if (!tasks.TaskExists(kind, name)) {
        return false;
    }
    const QString question =
        QStringLiteral("Sind Sie sicher, dass Sie den Auftrag\n\"%1\" löschen möchten?")
            .arg(QString::fromStdString(name));
    if (!AskYesNo(parent, question)) {
        return false;
    }
    // The kind only chooses the wording of the log line.
    const std::string what =
        kind == TaskKind::Backup ? "Backup-Auftrag" : "Synchronisations-Auftrag";
    log.WriteLog("Programmaktion:     " + what + " gelöscht", "Auftragsname:       " + name, true,
                 true, false);
    tasks.DeleteTask(kind, name);
    return true;
}

}  // namespace quillav
