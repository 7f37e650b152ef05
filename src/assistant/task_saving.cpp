/*
 * Checks backup and sync tasks and writes them into the settings store within one transaction.
 * SaveTask runs the checks first, and any of them may throw TaskInputError before anything is
 * written. Save then settles a name clash through the confirm callback. WriteAll removes the
 * edited task and any replaced one, writes the new task with its seal, server profile and next
 * run, and commits only after all of these steps. LogSave records the save once the commit has
 * returned.
 */
#include "assistant/task_saving.h"

#include <charconv>
#include <optional>

#include "logging/event_log.h"
#include "scheduling/next_execution.h"
#include "store/task_store.h"

namespace quillav {
namespace {

constexpr const char* kNameMessage =
    "Bitte legen Sie einen eindeutigen Namen\rfür diesen Auftrag fest!";

void CheckName(const std::string& name) {
    if (name.empty()) {
        throw TaskInputError(TaskField::Name, kNameMessage);
    }
    if (!IsValidTaskName(name)) {
        throw TaskInputError(TaskField::Name,
                             "Der Name darf höchstens 30 Zeichen aus A-Z, a-z, 0-9, Leerzeichen,\r"
                             "\"-\", \".\" und \"_\" enthalten!");
    }
}

void CheckBackup(BackupTask& task) {
    CheckBackupPicks(task);
    // A trailing slash is appended, so an empty target becomes "/" and fails the length check
    // below.
    if (task.create.empty() || task.create.back() != '/') {
        task.create += '/';
    }
    // With its slash added, a target of at most two characters, such as "/" or "C/", is refused.
    if (task.create.size() <= 2) {
        throw TaskInputError(TaskField::Target,
                             "Bitte wählen Sie einen gültigen Speicherort\rfür diesen Auftrag!");
    }
    // The checks run in this order: picks, then target, then name. A task with nothing picked
    // therefore reports Picks even if its name is empty.
    CheckName(task.name);
}

// A clash exists when the kind holds a task of that name, unless it is the task being edited
// (whose name may change its case).
bool ResolveClash(TaskStore& store, TaskKind kind, const std::string& name,
                  std::string_view editingItem, const ConfirmOverwrite& confirmOverwrite,
                  bool& replaceExisting) {
    // Neither name sorts before the other, so they are equal ignoring case. Renaming "Daily" to
    // "DAILY" is therefore no clash.
    const bool editingSameName = !editingItem.empty() &&
                                 !CaseInsensitiveLess{}(name, editingItem) &&
                                 !CaseInsensitiveLess{}(editingItem, name);
    replaceExisting = !editingSameName && store.TaskExists(kind, name);
    // The confirm callback is asked only when another task holds the name; declining makes Save
    // return false before anything is written.
    return !replaceExisting || confirmOverwrite();
}

std::optional<DateTime> LastRunOf(TaskStore& store, TaskKind kind, std::string_view name) {
    return kind == TaskKind::Backup ? store.LoadBackupTask(name).lastExec
                                    : store.LoadSyncTask(name).lastExec;
}

template <typename Task>
void WriteAll(TaskSaveContext& context, TaskKind kind, Task& task, std::string_view editingItem,
              bool replaceExisting) {
    TaskStore store(context.store);
    // Every save stamps a new definition time and clears the last run; only an edit restores it
    // below.
    task.definition = context.clock.Now();
    task.lastExec.reset();
    const bool automatic = task.schedule.automaticEnabled;
    task.nextExec = 0;
    SettingsStore::Transaction transaction(context.store);
    // an edit keeps the archive's seal: another password or archive simply does not match it
    std::optional<std::string> seal;
    // If the edited task no longer exists, the save goes ahead as for a new task, with no last run
    // and no seal. Its last run and seal are read before DeleteTask removes them.
    if (!editingItem.empty() && store.TaskExists(kind, editingItem)) {
        task.lastExec = LastRunOf(store, kind, editingItem);
        if (kind == TaskKind::Backup) {
            seal = store.ArchiveSeal(editingItem);
        }
        store.DeleteTask(kind, editingItem);
    }
    if (replaceExisting) {
        store.DeleteTask(kind, task.name);
    }
    store.WriteTask(task);
    // The seal is stored under the new name, because an edit may rename the task.
    if (seal) {
        store.SetArchiveSeal(task.name, *seal);
    }
    store.UpsertProfile(task.connection);
    if (automatic) {
        // The next run is computed only after the task has been written, inside the same
        // transaction. It is given the store and the task's name rather than the task itself.
        task.nextExec =
            ComputeNextExecution(context.store, context.clock, task.name, KindKeyName(kind));
        store.WriteNextExec(kind, task.name, task.nextExec);
    }
    transaction.Commit();
}

void LogSave(EventLog& log, TaskKind kind, const std::string& name, bool editing) {
    const std::string what =
        kind == TaskKind::Backup ? "Backup-Auftrag" : "Synchronisations-Auftrag";
    // The message names the kind and whether the task was created or edited.
    log.WriteLog("Programmaktion:     " + what + (editing ? " bearbeitet" : " erstellt"),
                 "Auftragsname:       " + name, true, true, false);
}

template <typename Task>
bool Save(TaskSaveContext& context, TaskKind kind, Task& task, std::string_view editingItem,
          const ConfirmOverwrite& confirmOverwrite) {
    TaskStore store(context.store);
    bool replaceExisting = false;
    if (!ResolveClash(store, kind, task.name, editingItem, confirmOverwrite, replaceExisting)) {
        return false;
    }
    WriteAll(context, kind, task, editingItem, replaceExisting);
    LogSave(context.log, kind, task.name, !editingItem.empty());
    return true;
}

}  // namespace

void CheckBackupPicks(const BackupTask& task) {
    if (task.files.empty() && task.folders.empty()) {
        throw TaskInputError(TaskField::Picks,
                             "Bitte wählen Sie Dateien/Ordner aus,\rdie gesichert werden sollen!");
    }
}

// Accepts one or two hour digits, a colon and exactly two minute digits. "8:05" gives 8 and 5;
// "8:5", "24:00" and "12:60" all throw. from_chars must consume each part completely, so "8a:05"
// fails, and "-1:00" parses to -1 and fails the range check.
DateTime ParseTimeOfDay(std::string_view text) {
    const auto colon = text.find(':');
    int hour = -1;
    int minute = -1;
    const auto hourText = text.substr(0, colon);
    const bool valid =
        colon != std::string_view::npos && !hourText.empty() && hourText.size() <= 2 &&
        text.size() - colon - 1 == 2 &&
        std::from_chars(hourText.data(), hourText.data() + hourText.size(), hour).ptr ==
            hourText.data() + hourText.size() &&
        std::from_chars(text.data() + colon + 1, text.data() + text.size(), minute).ptr ==
            text.data() + text.size() &&
        hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59;
    if (!valid) {
        throw TaskInputError(TaskField::Time, "Bitte geben Sie eine gültige Uhrzeit ein!");
    }
    return EncodeTime(hour, minute);
}

// The task arrives by value, so the slash CheckBackup adds to the target changes only this copy.
bool SaveTask(TaskSaveContext& context, BackupTask task, std::string_view editingItem,
              const ConfirmOverwrite& confirmOverwrite) {
    CheckBackup(task);
    task.combinedExec = 0;
    return Save(context, TaskKind::Backup, task, editingItem, confirmOverwrite);
}

bool SaveTask(TaskSaveContext& context, SyncTask task, std::string_view editingItem,
              const ConfirmOverwrite& confirmOverwrite) {
    CheckName(task.name);
    return Save(context, TaskKind::Sync, task, editingItem, confirmOverwrite);
}

}  // namespace quillav
