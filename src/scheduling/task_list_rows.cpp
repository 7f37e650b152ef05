/*
 * Turns the stored tasks into rows for the task list. For each task kind, every subkey of the
 * kind's key becomes one row holding a caption, a next-run text and a last-run text. Each value is
 * read through RowReader::Tolerant, which turns a ValueError into the unreadable column text and a
 * note in the reading's unreadable list, so one bad value never stops the other rows.
 * UnreadableValuesText then builds the report lines from those notes.
 */
#include "scheduling/task_list_rows.h"

#include <cstdio>
#include <optional>
#include <set>
#include <utility>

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
    // Read errors are not caught here; Tolerant in RowReader catches them.
    return IsValidDateTime(moment) ? std::optional(moment) : std::nullopt;
}

// Reads the row of one task; a value of the wrong kind shows as "unlesbar" and is noted.
class RowReader {
  public:
    RowReader(const SettingsKey& key, TaskKind kind, const std::string& name,
              std::vector<UnreadableValue>& unreadable)
        : key_(key), kind_(kind), name_(name), unreadable_(unreadable) {}

    TaskListRow Read(const RegionalFormat& format) {
        // Defaults: nextRun stays "manuell" when the task is not automatic, and lastRun stays
        // "n/a" when no valid LastExec is stored.
        TaskListRow row{kind_, name_, "manuell", "n/a"};
        const auto shown = [&](const std::optional<DateTime>& moment) {
            // Dereferenced without a check: callers pass it only a moment already known to be
            // present.
            return FormatTaskListMoment(*moment, format);
        };
        const std::optional<bool> automatic = Tolerant("AutomaticEnabled", [&] {
            // A missing AutomaticEnabled counts as false, so the row shows "manuell" rather than
            // the unreadable text.
            return key_.ValueExists("AutomaticEnabled") && key_.ReadBool("AutomaticEnabled");
        });
        if (!automatic) {
            row.nextRun = kUnreadableColumn;
        } else if (*automatic) {
            const auto next = Tolerant("NextExec", [&] { return StoredMoment(key_, "NextExec"); });
            if (!next) {
                row.nextRun = kUnreadableColumn;
            } else if (*next && **next != 0) {
                row.nextRun = shown(*next);
            }
        }
        const auto last = Tolerant("LastExec", [&] { return StoredMoment(key_, "LastExec"); });
        if (!last) {
            row.lastRun = kUnreadableColumn;
        } else if (*last) {
            row.lastRun = shown(*last);
        }
        return row;
    }

  private:
    // The value read, or nullopt (and a note) when it has the wrong kind.
    template <typename ReadValue>
    auto Tolerant(const char* value, ReadValue read) -> std::optional<decltype(read())> {
        try {
            // Only ValueError is caught; any other exception leaves ReadTaskListRows.
            return read();
        } catch (const ValueError&) {
            unreadable_.push_back({kind_, name_, value});
            return std::nullopt;
        }
    }

    const SettingsKey& key_;
    TaskKind kind_;
    // This refers to the caller's string, so a RowReader must not outlive it; in ReadTaskListRows
    // each reader lives for one expression.
    const std::string& name_;
    std::vector<UnreadableValue>& unreadable_;
};

}  // namespace

std::string FormatTaskListMoment(DateTime moment, const RegionalFormat& format) {
    const CivilDate date = DecodeDate(moment);
    const CivilTime time = DecodeTime(moment);
    char day[8];
    char rest[32];
    // Example: day 5 at 14:07 gives "05. ", then the regional month name, then the four-digit year
    // and " , 14:07 Uhr".
    std::snprintf(day, sizeof day, "%02d. ", date.day);
    std::snprintf(rest, sizeof rest, " %04d , %02d:%02d Uhr", date.year, time.hour, time.minute);
    return day + format.MonthName(date.month) + rest;
}

std::string TaskGroupName(TaskKind kind) {
    // Every kind other than Backup shows as "Synchronisation".
    return kind == TaskKind::Backup ? "Backup" : "Synchronisation";
}

TaskListReading ReadTaskListRows(SettingsStore& store, const RegionalFormat& format) {
    TaskListReading reading;
    for (TaskKind kind : {TaskKind::Backup, TaskKind::Sync}) {
        const auto parent = store.OpenKey(TaskStore::KindKeyPath(kind));
        if (!parent) {
            continue;
        }
        for (const auto& name : parent->SubkeyNames()) {
            // A subkey that cannot be opened after it was listed is skipped, with neither a row
            // nor a note.
            if (const auto key = store.OpenKey(JoinKeyPath(parent->Path(), name))) {
                reading.rows.push_back(
                    RowReader(*key, kind, name, reading.unreadable).Read(format));
            }
        }
    }
    return reading;
}

std::string UnreadableValuesText(const std::vector<UnreadableValue>& unreadable) {
    std::string text;
    // Holds the distinct tasks, so several unreadable values of one task still count once when
    // choosing between the singular and the plural closing sentence.
    std::set<std::pair<TaskKind, std::string>> tasks;
    for (const UnreadableValue& value : unreadable) {
        text += "Der gespeicherte Wert \"" + value.value + "\" des " +
                (value.kind == TaskKind::Backup ? "Backup-Auftrags" : "Synchronisations-Auftrags") +
                " \"" + value.task + "\" ist unlesbar.\n";
        tasks.insert({value.kind, value.task});
    }
    // Empty input gives an empty text.
    if (!tasks.empty()) {
        text += tasks.size() == 1 ? "Bitte löschen Sie den Auftrag und legen Sie ihn neu an."
                                  : "Bitte löschen Sie diese Aufträge und legen Sie sie neu an.";
    }
    return text;
}

}  // namespace quillav
