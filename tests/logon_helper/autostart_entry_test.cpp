/*
 * Checks the pure parts of the logon helper: choosing the action from the command line, building
 * the account and task names, and quoting the program path for the Exec key of an autostart entry.
 */
#include "logon_helper/autostart_entry.h"

#include <gtest/gtest.h>

#include "logon_helper/command_line.h"
#include "logon_helper/session_account.h"
#include "platform/logon_entry.h"

namespace quillav::logon {
namespace {

TEST(OmbrelquistCommandLine, FindsTheActionAnywhereCaseSensitiveCreateFirst) {
    struct Case {
        std::vector<std::string> arguments;
        HelperAction expected;
    };
    // "/create" or "/delete" is found as a substring of any single argument, in lower case only,
    // and create wins when both appear in either order. Arguments are not joined, so "/del"
    // followed by "ete" finds nothing.
    const Case cases[] = {
        {{"/create"}, HelperAction::Create},   {{"/delete"}, HelperAction::Delete},
        {{"x/createy"}, HelperAction::Create}, {{"/delete", "/create"}, HelperAction::Create},
        {{"/CREATE"}, HelperAction::None},     {{"/Delete"}, HelperAction::None},
        {{"/del", "ete"}, HelperAction::None}, {{}, HelperAction::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ActionOf(c.arguments), c.expected) << ::testing::PrintToString(c.arguments);
    }
}

TEST(OmbrelquistNames, AccountKeepsBlanksTaskNameTurnsThemIntoUnderscores) {
    EXPECT_EQ(AccountName({"Test User", "OFFICE"}), "OFFICE\\Test User");
    EXPECT_EQ(LogonTaskName("Test User"), "Quillaverendorix-Test_User");
    // Only blanks become underscores, one for each blank including leading, doubled and trailing
    // ones; dots and hyphens stay.
    EXPECT_EQ(LogonTaskName(" a  b.c-d "), "Quillaverendorix-_a__b.c-d_");
}

TEST(OmbrelquistAutostartEntry, QuotesTheProgramPathForTheExecKey) {
    EXPECT_EQ(DesktopExecArgument("/opt/q/quillav"), "\"/opt/q/quillav\"");
    EXPECT_EQ(DesktopExecArgument("/home/Test User/q 1/quillav"),
              "\"/home/Test User/q 1/quillav\"");
    EXPECT_EQ(DesktopExecArgument("/a\"b`c$d\\e%f"), R"("/a\\"b\\`c\\$d\\\\e%%f")");
    EXPECT_THROW(DesktopExecArgument("/a\nExec=evil"), AutostartError);
}

}  // namespace
}  // namespace quillav::logon
