#pragma once

#include <string>
#include <string_view>

#include "platform/settings_store.h"

namespace quillav {

// The three working folders; each path ends in "/".
struct WorkingFolders {
    std::string appDataPath;  // the event log
    std::string reportsPath;  // the run reports
    std::string tempPath;     // downloads of backup runs
};

// The per-user application-data folder ($XDG_DATA_HOME, else ~/.local/share) without a
// trailing "/", or empty when it cannot be told.
std::string GetApplicationDataFolder();

// $TMPDIR (else /tmp), trimmed and made absolute, with a trailing "/"; "/tmp/" when that folder
// does not exist.
std::string GetTempFolder();

// The absolute, normalised form of a path. The long-name lookup a case-insensitive file system
// needs has nothing to do here: every name already is its only spelling.
std::string ExpandLongPath(std::string_view path);

// Reads "AppDataPath", "ReportsPath" and "TempPath" from the product key (creating it), writes
// the default of each missing one back, and creates the three folders. A folder that cannot be
// created is not reported here; whoever writes there later meets the error.
WorkingFolders SettleWorkingFolders(SettingsStore& store);

}  // namespace quillav
