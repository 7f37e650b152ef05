/*
 * Runs quillav-cli as a separate process to check the help of every command. For each command,
 * both --help and -h right after the command name must print the command's usage line and a detail
 * found only in its own help, exit with 0 and leave the settings file uncreated. A second test
 * ties the case table to the list the help is built from, so a command added without a case fails.
 * The last tests cover words placed after the command's first position and the overview that names
 * every command.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "cli/cli_process_test.h"
#include "cli/help/cli_help.h"

namespace quillav {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

using CliHelpTest = test::CliProcessTest;

// One case per command: the usage line and the detail are taken from that command's German help
// text.
struct HelpCase {
    std::string command;
    std::string usage;   // one syntax line its help shows
    std::string detail;  // and something only its own help says
};

// Each command in the help list must appear here exactly once, as TheCasesAboveCoverEveryCommand
// checks.
const std::vector<HelpCase> kEveryCommand = {
    {"list", "quillav-cli list", "Ist noch kein Auftrag gespeichert"},
    {"options", "quillav-cli options [--password-stdin] [NAME=WERT ...]", "ProxyPassword"},
    {"run", "quillav-cli run backup NAME", "Strg+C"},
    {"save", "quillav-cli save [--overwrite] [--edit NAME] [--password-stdin] DATEI",
     "Kind=Synchronisation"},
    {"trust", "quillav-cli trust --remove HOST[:PORT]", "64 Hexadezimalziffern"},
};

TEST_F(CliHelpTest, EveryCommandShowsItsOwnHelpAndTouchesNothing) {
    for (const HelpCase& command : kEveryCommand) {
        for (const char* option : {"--help", "-h"}) {
            SCOPED_TRACE(command.command + " " + option);
            const auto result = Cli({command.command, option});
            EXPECT_EQ(result.exitCode, 0);
            EXPECT_EQ(result.err, "");
            EXPECT_THAT(result.out, StartsWith("Aufruf: quillav-cli " + command.command));
            EXPECT_THAT(result.out, HasSubstr(command.usage));
            EXPECT_THAT(result.out, HasSubstr(command.detail));
        }
    }
    // Showing help never writes settings, so the private settings file must still be absent after
    // all ten calls.
    EXPECT_FALSE(std::filesystem::exists(settings_));
}

TEST(CliHelp, TheCasesAboveCoverEveryCommand) {
    std::set<std::string> described;
    for (const auto& command : cli::CliCommands()) {
        described.insert(command.name);
    }
    std::set<std::string> tested;
    for (const HelpCase& command : kEveryCommand) {
        tested.insert(command.command);
    }
    // Equal sets mean no command lacks a case and no case names a command the help does not know.
    EXPECT_EQ(described, tested);
}

// A task may be called "--help": after the command's first place the words are its own.
TEST_F(CliHelpTest, HelpOnlyRightAfterTheCommand) {
    // In the task's position, --help is read as a task name, so the run fails with exit code 2 and
    // the not-found message and prints nothing on standard output.
    const auto run = Cli({"run", "sync", "--help"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_THAT(run.err, HasSubstr("Es gibt keinen Synchronisations-Auftrag \"--help\""));
    EXPECT_EQ(run.out, "");
}

TEST_F(CliHelpTest, OverviewNamesEveryCommandAndHowToGetItsHelp) {
    const auto help = Cli({"--help"});
    ASSERT_EQ(help.exitCode, 0);
    for (const HelpCase& command : kEveryCommand) {
        // In the overview, each command starts an indented line and is followed by a space, so a
        // command name that merely appears inside another word does not match.
        EXPECT_THAT(help.out, HasSubstr("\n  " + command.command + " ")) << command.command;
    }
    EXPECT_THAT(help.out, HasSubstr("quillav-cli BEFEHL --help"));
}

}  // namespace
}  // namespace quillav
