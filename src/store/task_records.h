#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/date_time.h"

namespace quillav {

enum class TaskKind { Backup, Sync };

// The name of the kind's key below the product key: "Backups" or "Synchronisations".
std::string_view KindKeyName(TaskKind kind);

// Case-insensitive (ASCII) ordering, the way the store compares names.
struct CaseInsensitiveLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

// The eight connection values stored side by side on a task or profile key. The password is
// held in plain text here; the store scrambles it on writing and unscrambles it on reading.
struct FtpConnection {
    std::string host;
    std::string user;
    std::string password;
    bool passive = true;
    bool ssl = false;
    std::int32_t sslMethod = 0;
    std::string sslCert;
};

// When a task runs by itself. Rule numbers and week-day numbers as stored.
struct Schedule {
    bool automaticEnabled = false;
    std::int32_t typeMulti = 0;  // 0 daily, 1 weekly, 2 week-day range, 3 monthly, 4 yearly
    DateTime multiTime = 0;      // time of day; only hour and minute count
    std::int32_t multiDay = 0;   // 0 Monday ... 6 Sunday
    std::int32_t multiDays1 = 0;
    std::int32_t multiDays2 = 0;
    std::int32_t multiMonthly = 0;  // 0..30 for the 1st..31st, 31 for the last day
    DateTime multiYearly = 0;       // its month and day count
};

// Names of the values and list subkeys that a loaded task key held, for readers that must
// tell a missing value from a default (the assistant).
using PresentValues = std::set<std::string, CaseInsensitiveLess>;

struct BackupTask {
    std::string name;
    std::string create;  // folder of the archive
    std::int32_t instances = 1;
    FtpConnection connection;
    bool fullBackup = true;
    bool combineEnabled = false;
    std::int32_t combineCount = 1;
    std::int32_t combinedExec = 0;
    std::string archivePassword;  // plain; empty for an archive without password
    DateTime definition = 0;
    Schedule schedule;
    DateTime nextExec = 0;
    std::optional<DateTime> lastExec;
    std::vector<std::string> files;
    std::vector<std::string> folders;
    std::vector<std::string> includes{"*.*"};
    std::vector<std::string> excludes;
    PresentValues present;
};

struct SyncTask {
    std::string name;
    std::string localDir;
    std::string ftpDir;
    bool localToFtp = true;
    FtpConnection connection;
    bool syncSubfolders = true;
    bool skipEqualDates = true;
    bool deleteFiles = false;
    DateTime definition = 0;
    Schedule schedule;
    DateTime nextExec = 0;
    std::optional<DateTime> lastExec;
    std::vector<std::string> includes{"*.*"};
    std::vector<std::string> excludes;
    PresentValues present;
};

// A saved server of the assistant's server list; the key is named by its number.
struct FtpProfile {
    std::string number;
    FtpConnection connection;
};

}  // namespace quillav
