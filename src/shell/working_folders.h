#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/settings_store.h"

namespace quillav {

// The three working folders; each path ends in "/".
struct WorkingFolders {
    std::string appDataPath;  // the event log
    std::string reportsPath;  // the run reports
    std::string tempPath;     // downloads of backup runs
    // Why the default temporary folder was not used and tempPath lies in a fresh private folder
    // instead (German, for the event log); empty when it was used or not asked for.
    std::string tempFolderRefused = {};
};

// Where the default temporary folder is made when the environment names none.
inline constexpr const char* kSharedTempFolder = "/tmp";

// The per-user application-data folder ($XDG_DATA_HOME, else ~/.local/share) without a
// trailing "/", or empty when it cannot be told.
std::string GetApplicationDataFolder();

// The user's own folder for temporary files, with a trailing "/": $TMPDIR (trimmed, made
// absolute) when it names a folder, else $XDG_RUNTIME_DIR when it names one, else the default
// folder `sharedTemp`/quillav-<uid>/, which is made here (0700) when missing. Whether a folder
// found may be used tells PrivateFolderProblem.
std::string GetTempFolder(const std::string& sharedTemp = kSharedTempFolder);

// `sharedTemp`/quillav-<uid>/: a name anyone can foresee, so anyone may have made it first.
std::string DefaultTempFolder(const std::string& sharedTemp = kSharedTempFolder);

// Makes a missing folder (and its missing parents) open to its user alone; a folder that is
// there stays as it is. Failures show when the folder is used.
void MakePrivateFolder(const std::string& folder);

// Why a folder must not hold this user's temporary files, as a German text, or nullopt when it
// may: it must be a folder of the user's own that no one else may write to, below folders that
// only the user or the system may change (a folder open to all needs the sticky bit, as /tmp
// has), so that no one else can put files in or move the folder away. For a folder that is
// not there, the text says why it could not be made.
std::optional<std::string> PrivateFolderProblem(const std::string& folder);

// The absolute, normalised form of a path. The long-name lookup a case-insensitive file system
// needs has nothing to do here: every name already is its only spelling.
std::string ExpandLongPath(std::string_view path);

// Reads "AppDataPath", "ReportsPath" and "TempPath" from the product key (creating it), writes
// the default of each missing one back, and creates the three folders (a missing TempPath open
// to the user alone). A folder that cannot be created is not reported here; whoever writes
// there later meets the error. A TempPath in the default temporary folder while that folder is
// someone else's or open to others moves, for this start, into a fresh private folder beside it
// (tempFolderRefused says why); the stored value stays.
WorkingFolders SettleWorkingFolders(SettingsStore& store,
                                    const std::string& sharedTemp = kSharedTempFolder);

}  // namespace quillav
