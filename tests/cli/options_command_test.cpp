/*
 * Runs the options command of the built program against a settings file in a temporary folder.
 * Options are set through arguments and standard input, then read back both through the program's
 * display and directly through LoadOptions. The test checks that the proxy password is refused as
 * an argument, accepted only with --password-stdin, never shown, and can be cleared.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shell/program_options.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace quillav {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(CliOptions, ShowsAndChangesOptionsWithoutShowingThePassword) {
    test::TempDir dir;
    const auto settings = dir / "settings.db";
    // Each call starts the program at QUILLAV_CLI_PATH with QUILLAV_SETTINGS pointing at this
    // test's file, and feeds input on standard input.
    auto cli = [&](std::vector<std::string> args, const std::string& input = {}) {
        args.insert(args.begin(), QUILLAV_CLI_PATH);
        return test::RunProcess(args, {{"QUILLAV_SETTINGS", settings.string()}}, input);
    };
    // The proxy password never stands in the process list: only standard input carries it.
    const auto refused = cli({"options", "FTPPort=2121", "ProxyPassword=geheim"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_THAT(refused.err, HasSubstr("--password-stdin"));
    EXPECT_EQ(
        cli({"options", "FTPPort=2121", "ShowReports=2", "--password-stdin"}, "geheim\n").exitCode,
        0);
    const auto shown = cli({"options"});
    EXPECT_THAT(shown.out, HasSubstr("FTPPort          2121"));
    EXPECT_THAT(shown.out, Not(HasSubstr("geheim")));
    SettingsStore store(settings);
    const ProgramOptions options = LoadOptions(store);
    EXPECT_EQ(options.ShowReports, 2);
    EXPECT_EQ(options.ProxyPassword, "geheim");

    // Each one must be rejected with 2: port 0, a non-numeric port, an out-of-range ShowReports, a
    // non-boolean value, an unknown key, and a key without "=".
    for (const char* bad :
         {"FTPPort=0", "FTPPort=abc", "ShowReports=3", "UseProxy=ja", "Nope=1", "FTPPort"}) {
        EXPECT_EQ(cli({"options", bad}).exitCode, 2) << bad;
    }
    // The refused calls left the stored port unchanged.
    EXPECT_EQ(LoadOptions(store).FTPPort, 2121);
    EXPECT_EQ(cli({"options", "ProxyPassword="}).exitCode, 0);  // clearing it reveals nothing
    EXPECT_EQ(LoadOptions(store).ProxyPassword, "");
}

}  // namespace
}  // namespace quillav
