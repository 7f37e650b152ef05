#include "scheduling/task_list_rows.h"

#include <cstdio>
#include <optional>

#include "store/task_store.h"

namespace quillav {
namespace {

// A stored moment to show; nullopt when it is missing or no moment at all (NaN, a far
// number), which shows as no date.
std::optional<DateTime> StoredMoment(const SettingsKey& key, const char* name) {
    if (!key.ValueExists(name)) {
        return std::nullopt;
    }
    const DateTime moment = key.ReadDateTime(name);
    return IsValidDateTime(moment) ? std::optional(moment) : std::nullopt;
}

TaskListRow ReadRow(const SettingsKey& key, TaskKind kind, const std::string& name,
                    const RegionalFormat& format) {
    TaskListRow row{kind, name, "manuell", "n/a"};
    if (key.ValueExists("AutomaticEnabled") && key.ReadBool("AutomaticEnabled")) {
        const auto next = StoredMoment(key, "NextExec");
        if (next && *next != 0) {
            row.nextRun = FormatTaskListMoment(*next, format);
        }
    }
    if (const auto last = StoredMoment(key, "LastExec")) {
        row.lastRun = FormatTaskListMoment(*last, format);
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
