// quillav-cli: the stored tasks without the window, for servers without a desktop, timers and
// scripts. Same store, same engine as the window.

#include <exception>
#include <functional>
#include <iostream>
#include <map>
#include <string_view>
#include <vector>

#include "cli/cli_output.h"
#include "cli/help/cli_help.h"
#include "cli/help/help_text.h"
#include "cli/list_command.h"
#include "cli/options_command.h"
#include "cli/run_command.h"
#include "cli/save_command.h"
#include "cli/trust_command.h"
#include "platform/private_memory.h"
#include "platform/regional_format.h"
#include "platform/settings_store.h"
#include "shell/program_version.h"

namespace {

using namespace quillav;

// Writes the problem and a hint to --help on cerr and returns kExitUsage, which each caller passes
// on as the exit code.
int Usage(std::string_view problem) {
    std::cerr << "quillav-cli: " << problem << "\n"
              << "Mit \"quillav-cli --help\" werden alle Befehle angezeigt.\n";
    return cli::kExitUsage;
}

int RunList(const std::vector<std::string>& args) {
    if (!args.empty()) {
        return Usage("\"list\" erwartet keine weiteren Angaben.");
    }
    // The store is opened only after the argument check, so a wrong call never touches the
    // settings file.
    SettingsStore store(SettingsStore::DefaultFile());
    const RegionalFormat format;
    cli::ListTasks(store, format, std::cout, std::cerr);
    return cli::kExitOk;
}

using Command = std::function<int(const std::vector<std::string>& args)>;

// Every command that cli::CliCommands() describes.
const std::map<std::string_view, Command>& Commands() {
    // Keys are views of string literals, which live as long as the program; find(name) compares
    // contents, so a name from argv matches.
    static const std::map<std::string_view, Command> commands{
        {"list", RunList},
        {"options",
         [](const auto& args) {
             return cli::OptionsCommand(args, std::cin, std::cout, std::cerr);
         }},
        {"run", [](const auto& args) { return cli::RunCommand(args, std::cout, std::cerr); }},
        {"save",
         [](const auto& args) { return cli::SaveCommand(args, std::cin, std::cout, std::cerr); }},
        {"trust",
         [](const auto& args) { return cli::TrustCommand(args, std::cin, std::cout, std::cerr); }},
    };
    return commands;
}

bool AsksForHelp(std::string_view argument) {
    return argument == "--help" || argument == "-h";
}

}  // namespace

int main(int argc, char** argv) {
    // Called first, before any output or command runs, the help path included.
    KeepMemoryPrivate();
    if (argc < 2) {
        return Usage("Es wurde kein Befehl angegeben.");
    }
    const std::string_view name = argv[1];
    // Everything after the command name; it may be empty.
    const std::vector<std::string> args(argv + 2, argv + argc);
    try {
        // Help and version are checked before the command table, so these spellings are never
        // looked up as commands.
        if (AsksForHelp(name)) {
            std::cout << cli::RenderHelpText(cli::CliOverview());
            return cli::kExitOk;
        }
        if (name == "--version") {
            std::cout << "Quillaverendorix " << VersionText(GetProgramVersion()) << "\n";
            return cli::kExitOk;
        }
        const auto command = Commands().find(name);
        if (command == Commands().end()) {
            return Usage("Unbekannter Befehl \"" + std::string(name) + "\".");
        }
        // Only right after the command: later on, "--help" may be a task's name.
        const cli::CommandHelp* help = cli::FindCliCommand(name);
        // A command without help text runs with its arguments as given, even when the first one is
        // "--help".
        if (help && !args.empty() && AsksForHelp(args.front())) {
            std::cout << cli::RenderHelpText(cli::CliCommandHelp(*help));
            return cli::kExitOk;
        }
        return command->second(args);
    } catch (const std::exception& error) {
        std::cerr << "quillav-cli: " << error.what() << "\n";
        return cli::kExitFailed;
    }
}
