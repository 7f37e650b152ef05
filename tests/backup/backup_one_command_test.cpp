// Backups from servers that cannot take several commands at once (pyftpdlib of the fixture
// scripts with --together: it drops all but the first command of a read, closes the
// connection, or answers only the last), beside the same server answering honestly: the same
// archive with every entry at its remote time, the same report; the event log says once that
// the server takes one command at a time, and the next run starts that way.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "backup_rig.h"
#include "support/one_command_server.h"

namespace quillav::test {
namespace {

// The parameter is the server's --together: "answer" is the honest server.
class OneCommandBackupTest : public BackupServerTest {
  protected:
    void SetUp() override {
        server_ = StartOneCommandServer(GetParam());
        rig_ = std::make_unique<BackupRig>(AsTestServer(*server_));
        folder_ = "backup";
        served_ = server_->Data() / folder_;
        fs::create_directories(served_);
        HandToServer();
        target_ = (targetDir_ / "Sich").string();
    }

    bool LosesCommands() const { return std::string(GetParam()) != "answer"; }

    std::unique_ptr<FaultyFtpServer> server_;
};

TEST_P(OneCommandBackupTest, EveryEntryKeepsItsRemoteTimeAndTheUpdateSavesNothing) {
    const auto timeOf = [](int number) { return Moment(11, 6, number, number); };
    Lines saved;
    Lines names;
    for (int number = 1; number <= 12; ++number) {
        const std::string name = (number > 8 ? "sub/f" : "f") + std::to_string(number) + ".txt";
        PutOnServer(name, "content " + name, timeOf(number));
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        saved.push_back("Gesichert:         {folder}/" + name);
    }
    BackupTask task = Task();
    task.fullBackup = false;
    task.combineEnabled = false;
    rig_->Save(task);

    EXPECT_EQ(rig_->Run(), RunOutcome::Success);

    const Lines report = Report();
    EXPECT_EQ(Only(report, "Fehler:"), Lines{});
    EXPECT_EQ(Only(report, "Nicht "), Lines{});
    EXPECT_EQ(Only(report, "Gesichert:"), saved);
    ZipArchive zip(Archive("Web.zip"), ZipArchive::Mode::Read);
    for (int number = 1; number <= 12; ++number) {
        const std::string name = (number > 8 ? "/sub/f" : "/f") + std::to_string(number) + ".txt";
        const auto index = zip.Locate(folder_ + name);
        ASSERT_TRUE(index) << name;
        EXPECT_EQ(zip.EntryTime(*index),
                  std::chrono::system_clock::to_time_t(SystemTimeFromLocalDateTime(timeOf(number))))
            << name;
    }
    EXPECT_EQ(SevenZip({"t", Archive("Web.zip")}).exitCode, 0);
    EXPECT_EQ(rig_->TempLeftovers(), Lines{});
    const std::string log = ReadText(rig_->eventLog.FilePath());
    EXPECT_EQ(Occurrences(log, kOneCommandNotice), LosesCommands() ? 1u : 0u);
    EXPECT_EQ(Remembered(rig_->settings, *server_, rig_->clock.Now()), LosesCommands());
    const std::size_t together = server_->LogLines(kTogetherRead);
    EXPECT_GE(together, 1u);

    EXPECT_EQ(rig_->Run(), RunOutcome::Success);

    EXPECT_EQ(Only(Report(), "Gesichert:"), Lines{});
    EXPECT_EQ(Only(Report(), "Fehler:"), Lines{});
    if (LosesCommands()) {
        EXPECT_EQ(server_->LogLines(kTogetherRead), together)
            << "the second run sends one command at a time from the start";
    }
    EXPECT_EQ(Occurrences(ReadText(rig_->eventLog.FilePath()), kOneCommandNotice),
              LosesCommands() ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Servers, OneCommandBackupTest, ::testing::ValuesIn(kOneCommandKinds),
                         KindName);

}  // namespace
}  // namespace quillav::test
