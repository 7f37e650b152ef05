// quillav-cli run backup against a real server: the road a user takes from the command line.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "backup_rig.h"

namespace quillav::test {
namespace {

using ::testing::HasSubstr;

// SetUp writes a settings database with the server's port, reports set to never show, and a task
// with an archive password, which the CLI child process then reads.
class BackupCliTest : public BackupServerTest {
  protected:
    void SetUp() override {
        BackupServerTest::SetUp();
        SettingsStore store(settings_);
        ProgramOptions options;
        options.FTPPort = rig_->server.port;
        options.ShowReports = kShowReportsNever;
        SaveOptions(store, options);
        BackupTask task = Task();
        task.archivePassword = "Kennwort";
        TaskStore(store).WriteTask(task);
    }

    // The environment puts the settings, data folder and temporary folder inside home_, so the
    // child uses the database SetUp wrote; the German locale matches the message the tests look
    // for.
    ProcessResult Cli(const std::string& task) const {
        return RunProcess({QUILLAV_CLI_PATH, "run", "backup", task},
                          {{"QUILLAV_SETTINGS", settings_.string()},
                           {"XDG_DATA_HOME", (home_ / "data").string()},
                           {"TMPDIR", home_.Path().string()},
                           {"LANG", "de_DE.UTF-8"}});
    }

    TempDir home_;
    fs::path settings_ = home_ / "settings.db";
};

TEST_P(BackupCliTest, RunsABackupAndExitsWithZero) {
    PutOnServer("a.txt", "a", Moment(15, 8, 0));
    PutOnServer("sub/b.txt", "b", Moment(15, 8, 0));

    const ProcessResult result = Cli("Web");

    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    // 7z's "t" command tests the archive with the password; exit code 0 means every entry decrypts
    // and checks out.
    EXPECT_EQ(SevenZip({"t", "-pKennwort", Archive("Web.zip")}).exitCode, 0);
    EXPECT_EQ(Contents(Archive("Web.zip"), "Kennwort"),
              (Lines{"{folder}/a.txt=a", "{folder}/sub/b.txt=b", "{folder}/sub/"}));
    SettingsStore store(settings_);
    // lastExec being set shows that the CLI recorded the run in the same settings database.
    EXPECT_TRUE(TaskStore(store).LoadBackupTask("Web").lastExec);
}

TEST_P(BackupCliTest, AnAbortedRunExitsWithThreeAndAMissingTaskWithTwo) {
    // A file where the target folder should be makes the run abort, which the CLI reports with
    // exit code 3.
    WriteText(target_, "a file where the folder should be");
    EXPECT_EQ(Cli("Web").exitCode, 3);
    const ProcessResult missing = Cli("Nope");
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_THAT(missing.err, HasSubstr("Backup-Auftrag \"Nope\""));
}

// The name generator turns the server parameter into the test name's suffix.
INSTANTIATE_TEST_SUITE_P(Servers, BackupCliTest, ::testing::Values("vsftpd"),
                         [](const auto& paramInfo) { return std::string(paramInfo.param); });

}  // namespace
}  // namespace quillav::test
