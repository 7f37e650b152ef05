#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "logon_helper/session_account.h"

namespace quillav::logon {

// Everything the helper takes from its surroundings, so that it can be run against private
// folders.
struct HelperContext {
    std::vector<std::string> arguments;
    std::optional<SessionAccount> account;
    std::filesystem::path programFolder;  // where the helper, quillav and the template are
    std::filesystem::path settingsFile;
    std::optional<std::filesystem::path> configFolder;  // $XDG_CONFIG_HOME or ~/.config
    std::function<void(const std::filesystem::path&)> startProgram;
};

// Registers (/create) or removes (/delete) the log-on start of quillav. Returns the exit code;
// errors go to `errors`, and an error before the registration leaves everything unwritten.
int RunLogonHelper(const HelperContext& context, std::ostream& errors);

}  // namespace quillav::logon
