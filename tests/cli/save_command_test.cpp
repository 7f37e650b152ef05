/*
 * Runs the save command of the built program on task files written into the test folder, then
 * reads the stored task back through TaskStore. It checks the password taken from standard input,
 * the schedule defaults filled in for keys the file leaves out, and the log entry. It also checks
 * that saving over an existing name needs --overwrite, and that bad input names the offending key
 * and stores nothing.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "cli/cli_process_test.h"
#include "platform/clock.h"
#include "store/task_store.h"

namespace quillav {
namespace {

using ::testing::HasSubstr;

class CliSaveTest : public test::CliProcessTest {
  protected:
    std::filesystem::path TaskFile(const std::string& text) {
        // Every call writes the same task.ini, so each Cli call must read the file before the next
        // TaskFile call replaces it.
        const auto file = dir_ / "task.ini";
        std::ofstream(file) << text;
        return file;
    }
};

// AutomaticEnabled together with MultiTime makes the saved task scheduled, so it gets a nextExec
// value.
constexpr const char* kWeb =
    "Kind=Synchronisation\nName=Web\nFTPHost=127.0.0.1\nFTPUser=anna\n"
    "LocalDir=/home/anna/web\nFTPDir=/htdocs\nAutomaticEnabled=1\nMultiTime=18:00\n";

TEST_F(CliSaveTest, SavesWithThePasswordFromStandardInputAndLogsIt) {
    // The clock is read before and after the save, and floor keeps only the day part, as
    // multiYearly holds a date. The check then still passes if the date changes during the save.
    const DateTime before = std::floor(DefaultClock().Now());
    const auto saved = Cli({"save", "--password-stdin", TaskFile(kWeb).string()}, "geheim\n");
    const DateTime after = std::floor(DefaultClock().Now());
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    EXPECT_THAT(saved.out, HasSubstr("\"Web\" gespeichert"));

    SettingsStore settings(settings_);
    TaskStore store(settings);
    const SyncTask task = store.LoadSyncTask("Web");
    EXPECT_EQ(task.connection.password, "geheim");
    EXPECT_NE(task.nextExec, 0);
    // The schedule values the file left out are the assistant's: Friday, and today.
    EXPECT_EQ(task.schedule.multiDays2, 4);
    EXPECT_TRUE(task.schedule.multiYearly == before || task.schedule.multiYearly == after);
    std::ifstream log(dir_ / "data" / "KELTRA Software" / "Quillaverendorix" / "quillav.log");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_THAT(text, HasSubstr("Synchronisations-Auftrag erstellt"));

    const auto listed = Cli({"list"});
    EXPECT_THAT(listed.out, HasSubstr("Synchronisation  Web"));
}

TEST_F(CliSaveTest, AClashNeedsOverwrite) {
    // The first save of Web succeeds. Saving the same name again exits with 1 and names
    // --overwrite.
    ASSERT_EQ(Cli({"save", TaskFile(kWeb).string()}).exitCode, 0);
    const auto refused = Cli({"save", TaskFile(kWeb).string()});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_THAT(refused.err, HasSubstr("--overwrite"));
    EXPECT_EQ(Cli({"save", "--overwrite", TaskFile(kWeb).string()}).exitCode, 0);
}

TEST_F(CliSaveTest, BadInputNamesTheKeyAndWritesNothing) {
    // Each case must fail and name its key: hour 24, an unknown SSLMethod, a backup with no files
    // or folders, and a name containing a slash.
    const std::pair<std::string, std::string> cases[] = {
        {std::string(kWeb) + "MultiTime=24:00\n", "\"MultiTime\""},
        {std::string(kWeb) + "SSLMethod=7\n", "\"SSLMethod\""},
        {"Kind=Backup\nName=Daten\nCreate=/srv/\n", "\"Files/Folders\""},
        {std::string(kWeb) + "Name=a/b\n", "\"Name\""},
    };
    for (const auto& [text, key] : cases) {
        const auto result = Cli({"save", TaskFile(text).string()});
        EXPECT_NE(result.exitCode, 0) << text;
        EXPECT_THAT(result.err, HasSubstr(key)) << text;
    }
    // A missing file argument and a file that does not exist are usage errors with 2.
    EXPECT_EQ(Cli({"save"}).exitCode, 2);
    EXPECT_EQ(Cli({"save", (dir_ / "missing.ini").string()}).exitCode, 2);
    // None of the failed saves left a task behind.
    EXPECT_THAT(Cli({"list"}).out, HasSubstr("Es sind noch keine Aufträge gespeichert."));
}

}  // namespace
}  // namespace quillav
