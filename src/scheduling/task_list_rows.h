#pragma once

#include <string>
#include <vector>

#include "platform/regional_format.h"
#include "platform/settings_store.h"
#include "store/task_records.h"

namespace quillav {

// What the task list shows of one task.
struct TaskListRow {
    TaskKind kind;
    std::string name;
    std::string nextRun;  // a formatted moment or "manuell"
    std::string lastRun;  // a formatted moment or "n/a"
};

// "05. Dezember 2026 , 14:30 Uhr": day, full month name of the user's locale, year, 24-hour time.
// The moment must be valid (IsValidDateTime).
std::string FormatTaskListMoment(DateTime moment, const RegionalFormat& format);

// The group header of a kind: "Backup" or "Synchronisation".
std::string TaskGroupName(TaskKind kind);

// Every stored task, backup tasks first, each kind in the store's enumeration order.
std::vector<TaskListRow> ReadTaskListRows(SettingsStore& store, const RegionalFormat& format);

}  // namespace quillav
