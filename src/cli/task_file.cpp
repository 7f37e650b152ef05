/*
 * Reads a small INI-style task file into a BackupTask or a SyncTask. ReadEntries turns the lines
 * into trimmed key/value pairs, and ReadTaskFile finds the Kind entry and calls Build for that
 * type. Build starts from a new task's schedule, looks up each key case-insensitively in a table
 * of setter callbacks and applies them in file order. The setters write through references into
 * the task and into Build's locals, so the table must not outlive that call. A bad line, value,
 * key or kind ends the read with a TaskFileError.
 */
#include "cli/task_file.h"

#include <charconv>
#include <functional>
#include <map>
#include <vector>

#include "assistant/new_task_schedule.h"
#include "platform/ascii_case.h"
#include "platform/date_time.h"

namespace quillav::cli {
namespace {

// Strips blanks, tabs and a CR left by CRLF files from both ends; an all-blank text becomes empty.
std::string Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

[[noreturn]] void Fail(const std::string& key, const std::string& what) {
    throw TaskFileError("Angabe \"" + key + "\": " + what);
}

bool ParseBool(const std::string& key, const std::string& value) {
    const std::string lowered = AsciiLowered(value);
    // Compared lowercased, so "Ja", "TRUE" and "1" all count as true; any text outside the six
    // words fails.
    if (lowered == "1" || lowered == "true" || lowered == "ja") {
        return true;
    }
    if (lowered == "0" || lowered == "false" || lowered == "nein") {
        return false;
    }
    Fail(key, "\"" + value + "\" ist kein Wahrheitswert (1/0, ja/nein, true/false).");
}

std::int32_t ParseInt(const std::string& key, const std::string& value, int low, int high) {
    int number = 0;
    // The end check rejects trailing text and the range check rejects outliers, so with low 0 and
    // high 6 both "5x" and "7" fail.
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc() || end != value.data() + value.size() || number < low ||
        number > high) {
        Fail(key, "\"" + value + "\" ist keine ganze Zahl von " + std::to_string(low) + " bis " +
                      std::to_string(high) + ".");
    }
    return number;
}

// "24.12.2026" or "2026-12-24".
DateTime ParseDate(const std::string& key, const std::string& value) {
    int day = 0;
    int month = 0;
    int year = 0;
    char a = 0;
    char b = 0;
    bool parsed = false;
    // The day-first form is tried first. "2026-12-24" also yields five fields there but fails the
    // '.' test, and is then read again as year, month, day.
    if (std::sscanf(value.c_str(), "%d%c%d%c%d", &day, &a, &month, &b, &year) == 5 && a == '.' &&
        b == '.') {
        parsed = true;
    } else if (std::sscanf(value.c_str(), "%d%c%d%c%d", &year, &a, &month, &b, &day) == 5 &&
               a == '-' && b == '-') {
        parsed = true;
    }
    // Both patterns accept any numbers, so whether they form a real date is left to IsValidDate.
    if (!parsed || !IsValidDate(year, month, day)) {
        Fail(key, "\"" + value + "\" ist kein gültiges Datum (TT.MM.JJJJ).");
    }
    return EncodeDate(year, month, day);
}

using Setter = std::function<void(const std::string& key, const std::string& value)>;

// Holds the setters shared by both kinds. Map keys are lowercase because Build lowercases each key
// before the lookup; the key as written is passed on only for error messages. A repeated scalar
// key overwrites, so the last one wins, while Include and Exclude append. The MultiTime text is
// kept raw and is not parsed here.
std::map<std::string, Setter> CommonSetters(FtpConnection& connection, Schedule& schedule,
                                            std::vector<std::string>& includes,
                                            std::vector<std::string>& excludes, std::string& name,
                                            std::string& timeText) {
    return {
        {"name", [&](auto&, auto& v) { name = v; }},
        {"ftphost", [&](auto&, auto& v) { connection.host = v; }},
        {"ftpuser", [&](auto&, auto& v) { connection.user = v; }},
        {"ftppass", [&](auto&, auto& v) { connection.password = v; }},
        {"ftppassive", [&](auto& k, auto& v) { connection.passive = ParseBool(k, v); }},
        {"ssl", [&](auto& k, auto& v) { connection.ssl = ParseBool(k, v); }},
        {"sslmethod", [&](auto& k, auto& v) { connection.sslMethod = ParseInt(k, v, 0, 3); }},
        {"sslcert", [&](auto&, auto& v) { connection.sslCert = v; }},
        {"automaticenabled",
         [&](auto& k, auto& v) { schedule.automaticEnabled = ParseBool(k, v); }},
        {"typemulti", [&](auto& k, auto& v) { schedule.typeMulti = ParseInt(k, v, 0, 4); }},
        {"multitime", [&](auto&, auto& v) { timeText = v; }},
        {"multiday", [&](auto& k, auto& v) { schedule.multiDay = ParseInt(k, v, 0, 6); }},
        {"multidays1", [&](auto& k, auto& v) { schedule.multiDays1 = ParseInt(k, v, 0, 6); }},
        {"multidays2", [&](auto& k, auto& v) { schedule.multiDays2 = ParseInt(k, v, 0, 6); }},
        {"multimonthly", [&](auto& k, auto& v) { schedule.multiMonthly = ParseInt(k, v, 0, 31); }},
        {"multiyearly", [&](auto& k, auto& v) { schedule.multiYearly = ParseDate(k, v); }},
        {"include", [&](auto&, auto& v) { includes.push_back(v); }},
        {"exclude", [&](auto&, auto& v) { excludes.push_back(v); }},
    };
}

void AddBackupSetters(std::map<std::string, Setter>& setters, BackupTask& task) {
    // std::map::insert keeps an existing entry, so a kind-specific key cannot replace a shared
    // one; none of these names clash.
    setters.insert({
        {"create", [&](auto&, auto& v) { task.create = v; }},
        {"instances", [&](auto& k, auto& v) { task.instances = ParseInt(k, v, 1, 9); }},
        {"fullbackup", [&](auto& k, auto& v) { task.fullBackup = ParseBool(k, v); }},
        {"combineenabled", [&](auto& k, auto& v) { task.combineEnabled = ParseBool(k, v); }},
        {"combinecount", [&](auto& k, auto& v) { task.combineCount = ParseInt(k, v, 1, 9); }},
        {"password", [&](auto&, auto& v) { task.archivePassword = v; }},
        {"files", [&](auto&, auto& v) { task.files.push_back(v); }},
        {"folders", [&](auto&, auto& v) { task.folders.push_back(v); }},
    });
}

void AddSyncSetters(std::map<std::string, Setter>& setters, SyncTask& task) {
    setters.insert({
        {"localdir", [&](auto&, auto& v) { task.localDir = v; }},
        {"ftpdir", [&](auto&, auto& v) { task.ftpDir = v; }},
        {"localtoftp", [&](auto& k, auto& v) { task.localToFtp = ParseBool(k, v); }},
        {"syncsubfolders", [&](auto& k, auto& v) { task.syncSubfolders = ParseBool(k, v); }},
        {"skipequaldates", [&](auto& k, auto& v) { task.skipEqualDates = ParseBool(k, v); }},
        {"deletefiles", [&](auto& k, auto& v) { task.deleteFiles = ParseBool(k, v); }},
    });
}

struct Entry {
    std::string key;
    std::string value;
};

// Blank lines and lines starting with '#', ';' or '[' are skipped, so comments and section headers
// may appear but sections mean nothing. Only the first '=' splits a line, so "FtpPass = a=b" gives
// key "FtpPass" and value "a=b".
std::vector<Entry> ReadEntries(std::istream& in) {
    std::vector<Entry> entries;
    std::string line;
    // Skipped lines are counted too, so the number in an error is the line's number in the file.
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string text = Trim(line);
        if (text.empty() || text[0] == '#' || text[0] == ';' || text[0] == '[') {
            continue;
        }
        const auto equals = text.find('=');
        if (equals == std::string::npos) {
            throw TaskFileError("Zeile " + std::to_string(number) +
                                ": erwartet wird \"Name=Wert\", gefunden \"" + text + "\".");
        }
        entries.push_back({Trim(text.substr(0, equals)), Trim(text.substr(equals + 1))});
    }
    return entries;
}

template <typename Task>
TaskFile Build(const std::vector<Entry>& entries, DateTime today) {
    Task task;
    // Starts from a new task's schedule for `today` and an "08:00" time text, so keys the file
    // leaves out keep those values.
    task.schedule = NewTaskSchedule(today);
    TaskFile file;
    file.multiTimeText = "08:00";
    std::vector<std::string> includes;
    std::vector<std::string> excludes;
    auto setters = CommonSetters(task.connection, task.schedule, includes, excludes, task.name,
                                 file.multiTimeText);
    if constexpr (std::is_same_v<Task, BackupTask>) {
        AddBackupSetters(setters, task);
    } else {
        AddSyncSetters(setters, task);
    }
    for (const auto& entry : entries) {
        const std::string key = AsciiLowered(entry.key);
        // Kind has already chosen the Task type and has no setter, so it must bypass the lookup.
        if (key == "kind") {
            continue;
        }
        const auto setter = setters.find(key);
        if (setter == setters.end()) {
            Fail(entry.key, "unbekannt für diese Auftragsart.");
        }
        setter->second(entry.key, entry.value);
    }
    // Include entries replace the task's own includes only if at least one is given; the excludes
    // are always replaced, by an empty list if the file has none.
    if (!includes.empty()) {
        task.includes = includes;
    }
    task.excludes = excludes;
    file.task = std::move(task);
    return file;
}

}  // namespace

TaskFile ReadTaskFile(std::istream& in, DateTime today) {
    const std::vector<Entry> entries = ReadEntries(in);
    std::optional<std::string> kind;
    for (const auto& entry : entries) {
        if (AsciiLowered(entry.key) == "kind") {
            // The last Kind entry wins, and its value is lowercased, so "Backup" and "BACKUP" both
            // match.
            kind = AsciiLowered(entry.value);
        }
    }
    if (kind == "backup") {
        return Build<BackupTask>(entries, today);
    }
    if (kind == "synchronisation") {
        return Build<SyncTask>(entries, today);
    }
    // Also reached when there is no Kind entry at all, since an empty optional compares unequal to
    // both strings.
    Fail("Kind", "erwartet wird \"Backup\" oder \"Synchronisation\".");
}

}  // namespace quillav::cli
