#pragma once

#include <string>
#include <string_view>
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

// A stored value of a task that the list could not read (a value of the wrong kind).
struct UnreadableValue {
    TaskKind kind;
    std::string task;
    std::string value;  // "AutomaticEnabled", "NextExec" or "LastExec"
};

// Every task's row, and the values that could not be read. A task with such a value keeps its
// row: its columns show what could be read, "unlesbar" in place of the rest, so that the user
// still sees, runs, edits or deletes it.
struct TaskListReading {
    std::vector<TaskListRow> rows;
    std::vector<UnreadableValue> unreadable;
};

// What a column shows when its stored value could not be read.
inline constexpr std::string_view kUnreadableColumn = "unlesbar";

// "05. Dezember 2026 , 14:30 Uhr": day, full month name of the user's locale, year, 24-hour time.
// The moment must be valid (IsValidDateTime).
std::string FormatTaskListMoment(DateTime moment, const RegionalFormat& format);

// The group header of a kind: "Backup" or "Synchronisation".
std::string TaskGroupName(TaskKind kind);

// Every stored task, backup tasks first, each kind in the store's enumeration order. Only a
// failure of the store itself is an error.
TaskListReading ReadTaskListRows(SettingsStore& store, const RegionalFormat& format);

// Names the unreadable values for the user, one line per task: which task, which value, and
// how the task is mended. Empty when there is none.
std::string UnreadableValuesText(const std::vector<UnreadableValue>& unreadable);

}  // namespace quillav
