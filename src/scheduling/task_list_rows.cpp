#include "scheduling/task_list_rows.h"

#include <cstdio>

#include "store/task_store.h"

namespace quillav {
namespace {

TaskListRow ReadRow(const SettingsKey& key, TaskKind kind, const std::string& name,
                    const RegionalFormat& format) {
    TaskListRow row{kind, name, "manuell", "n/a"};
    if (key.ValueExists("AutomaticEnabled") && key.ReadBool("AutomaticEnabled") &&
        key.ValueExists("NextExec")) {
        const DateTime next = key.ReadDateTime("NextExec");
        if (next != 0) {
            row.nextRun = FormatTaskListMoment(next, format);
        }
    }
    if (key.ValueExists("LastExec")) {
        row.lastRun = FormatTaskListMoment(key.ReadDateTime("LastExec"), format);
    }
    return row;
}

}  // namespace

std::string FormatTaskListMoment(DateTime moment, const RegionalFormat& format) {
    const CivilDate date = DecodeDate(moment);
    const CivilTime time = DecodeTime(moment);
    char day[8];
    char rest[32];
    std::snprintf(day, sizeof day, "%02d. ", date.day);
    std::snprintf(rest, sizeof rest, " %04d , %02d:%02d Uhr", date.year, time.hour, time.minute);
    return day + format.MonthName(date.month) + rest;
}

std::string TaskGroupName(TaskKind kind) {
    return kind == TaskKind::Backup ? "Backup" : "Synchronisation";
}

std::vector<TaskListRow> ReadTaskListRows(SettingsStore& store, const RegionalFormat& format) {
    std::vector<TaskListRow> rows;
    for (TaskKind kind : {TaskKind::Backup, TaskKind::Sync}) {
        const auto parent = store.OpenKey(TaskStore::KindKeyPath(kind));
        if (!parent) {
            continue;
        }
        for (const auto& name : parent->SubkeyNames()) {
            if (const auto key = store.OpenKey(JoinKeyPath(parent->Path(), name))) {
                rows.push_back(ReadRow(*key, kind, name, format));
            }
        }
    }
    return rows;
}

}  // namespace quillav
