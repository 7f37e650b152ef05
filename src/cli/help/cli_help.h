#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/help/help_document.h"

namespace quillav::cli {

// The help of one command of quillav-cli: the one source of its "--help" and of its part in the
// manual page.
struct CommandHelp {
    std::string name;
    std::vector<std::string> usages;  // without "quillav-cli"
    std::string summary;              // one sentence, also in the overview
    std::vector<std::string> details;
    std::vector<HelpEntry> options;
};

// Every command, in the order the overview lists them.
const std::vector<CommandHelp>& CliCommands();

// nullptr for a name that is no command.
const CommandHelp* FindCliCommand(std::string_view name);

// "quillav-cli --help".
HelpDocument CliOverview();

// "quillav-cli COMMAND --help".
HelpDocument CliCommandHelp(const CommandHelp& command);

// The manual page: the overview with every command's details.
HelpDocument CliManual();

}  // namespace quillav::cli
