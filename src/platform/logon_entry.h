#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quillav {

// Where the start of quillav at the user's log-on is registered: the desktop session's
// autostart entry, which Ombrelquist writes and removes and the window only looks for. Both
// programs take its place from here, so that they always agree on it.

// $XDG_CONFIG_HOME (when absolute), else ~/.config; none when neither can be told.
std::optional<std::filesystem::path> UserConfigFolder();

// The name of the account this process runs for; none when it cannot be told.
std::optional<std::string> LoginName();

// "Quillaverendorix-" and the user name with every blank as "_".
std::string LogonTaskName(const std::string& user);

// <config>/autostart/<task name>.desktop
std::filesystem::path LogonEntryFile(const std::filesystem::path& configFolder,
                                     const std::string& taskName);

// The entry of the current user; none when the folder or the user cannot be told.
std::optional<std::filesystem::path> CurrentLogonEntryFile();

}  // namespace quillav
