#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/date_time.h"
#include "platform/settings_store.h"
#include "store/task_records.h"

namespace quillav {

class EventLog;

// The input a failed check points at: the assistant marks that field, the command line names
// the stored value.
enum class TaskField { Picks, Time, Target, Name };

// A check of a task before saving failed; nothing was written. The message is the one the
// assistant shows (a "\r" separates its two lines).
class TaskInputError : public std::runtime_error {
  public:
    TaskInputError(TaskField field, const std::string& message)
        : std::runtime_error(message), field_(field) {}
    TaskField Field() const { return field_; }

  private:
    TaskField field_;
};

struct TaskSaveContext {
    SettingsStore& store;
    const Clock& clock;
    EventLog& log;
};

// Whether an existing task of the name being saved may be replaced.
using ConfirmOverwrite = std::function<bool()>;

// The picks check of a backup task, first of its checks: throws TaskInputError(Picks) when the
// task names neither a file nor a folder.
void CheckBackupPicks(const BackupTask& task);

// A time of day as typed ("8:05", "18:00"); throws TaskInputError(Time) for anything else.
DateTime ParseTimeOfDay(std::string_view text);

// Checks a task, resolves a clash of names, and writes it with the profile of its server, its
// next run and an event-log entry, all or nothing. `editingItem` names the task being edited,
// empty for a new one; an edited task keeps its last run, also under a new name. Returns false when
// the user declined to overwrite (nothing written). Throws TaskInputError for a failed check and
// PasswordNotStorable for a password that cannot be stored, both before anything is written.
bool SaveTask(TaskSaveContext& context, BackupTask task, std::string_view editingItem,
              const ConfirmOverwrite& confirmOverwrite);
bool SaveTask(TaskSaveContext& context, SyncTask task, std::string_view editingItem,
              const ConfirmOverwrite& confirmOverwrite);

}  // namespace quillav
