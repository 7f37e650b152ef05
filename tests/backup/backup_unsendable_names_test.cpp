// A remote name that no FTP command can carry (a CR in it): the backup reports it once,
// escaped, before any command is built for it, and the files whose times are asked together
// with it keep their own times in the archive. The update that follows saves nothing.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "backup_rig.h"

namespace quillav::test {
namespace {

class BackupUnsendableNamesTest : public BackupServerTest {};

TEST_P(BackupUnsendableNamesTest, ACarriageReturnInANameCostsNoOtherFileItsTime) {
    const auto timeOf = [](int number) { return Moment(9, 8, number, number); };
    Lines saved;
    for (int number = 1; number <= 6; ++number) {
        const std::string name = "a" + std::to_string(number) + ".txt";
        PutOnServer(name, name, timeOf(number));
        saved.push_back("Gesichert:         {folder}/" + name);
    }
    PutOnServer("a3\revil.txt", "evil", timeOf(7));
    BackupTask task = Task();
    task.fullBackup = false;
    task.combineEnabled = false;
    rig_->Save(task);

    EXPECT_EQ(rig_->Run(), RunOutcome::CompletedWithErrors);

    const Lines report = Report();
    EXPECT_EQ(Only(report, "Fehler:"),
              Lines{"Fehler:            Ungültiger Dateiname \"/{folder}/a3\\x0Devil.txt\" wird "
                    "übersprungen"});
    EXPECT_EQ(Only(report, "Nicht "), Lines{"Nicht gesichert:   /{folder}/a3\\x0Devil.txt"});
    EXPECT_EQ(Only(report, "Gesichert:"), saved);
    ZipArchive zip(Archive("Web.zip"), ZipArchive::Mode::Read);
    for (int number = 1; number <= 6; ++number) {
        const std::string name = folder_ + "/a" + std::to_string(number) + ".txt";
        const auto index = zip.Locate(name);
        ASSERT_TRUE(index) << name;
        EXPECT_EQ(zip.EntryTime(*index),
                  std::chrono::system_clock::to_time_t(SystemTimeFromLocalDateTime(timeOf(number))))
            << name;
    }
    EXPECT_EQ(SevenZip({"t", Archive("Web.zip")}).exitCode, 0);

    EXPECT_EQ(rig_->Run(), RunOutcome::CompletedWithErrors);

    EXPECT_EQ(Only(Report(), "Gesichert:"), Lines{});
    EXPECT_EQ(Only(Report(), "Fehler:").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Servers, BackupUnsendableNamesTest,
                         ::testing::Values("vsftpd", "proftpd", "pyftpdlib"));

}  // namespace
}  // namespace quillav::test
