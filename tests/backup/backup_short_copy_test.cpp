// Downloads whose data connection ends early with a normal close (FIN, not a reset): the
// client takes that for the end of the file, and only the size shows that the copy is short.
// A short copy must never reach the archive with the server's time, or every later update
// would take the entry for current and keep it for good.

#include <gtest/gtest.h>

#include <string>

#include "backup_rig.h"
#include "sync/cut_proxy.h"

namespace quillav::test {
namespace {

class BackupShortCopyTest : public BackupServerTest {
  protected:
    void Through(int port) {
        rig_->session.ApplyProgramOptions(port, std::chrono::milliseconds(10000), {});
    }

    // The proxy passes 100,000 bytes of it, then ends the receiver's side normally and reads
    // the sender's side to its end: the sender sees a transfer that went well.
    const std::string content_ = RandomBytes(300000, 21);
};

TEST_P(BackupShortCopyTest, AShortDownloadStaysOutOfTheArchiveAndTheNextUpdateSavesTheFile) {
    BackupTask task = Task();
    task.fullBackup = false;
    rig_->Save(task);
    PutOnServer("big.bin", "the good old copy", Moment(12, 8, 0, 1));
    ASSERT_EQ(rig_->Run(), RunOutcome::Success);
    PutOnServer("big.bin", content_, Moment(12, 9, 0, 1));
    {
        CutProxy proxy(rig_->server.port, /*nthDataConnection=*/0, /*afterBytes=*/100000,
                       Cut::CleanClose);
        Through(proxy.Port());
        EXPECT_EQ(rig_->Run(), RunOutcome::CompletedWithErrors);
        ASSERT_TRUE(proxy.Cut()) << "the proxy never cut: the test proved nothing";
    }

    EXPECT_EQ(Only(Report(), "Fehler:"),
              Lines{"Fehler:            Dateigrößen von \"/{folder}/big.bin\" nach Download "
                    "nicht identisch"});
    EXPECT_EQ(Only(Report(), "Nicht gesichert:"), Lines{"Nicht gesichert:   /{folder}/big.bin"});
    EXPECT_EQ(Contents(Archive("Web.zip")), Lines{"{folder}/big.bin=the good old copy"});
    EXPECT_EQ(rig_->TempLeftovers(), Lines{});

    Through(rig_->server.port);
    EXPECT_EQ(rig_->Run(), RunOutcome::Success);
    EXPECT_TRUE(Contents(Archive("Web.zip")) == Lines{"{folder}/big.bin=" + content_})
        << "the next update repairs it";
}

// Only the file's own data connection (the second, after the folder's listing) ends early: it
// is fetched once more, like after any failed download, and saved whole.
TEST_P(BackupShortCopyTest, ADownloadThatArrivesShortOnceIsFetchedAgain) {
    rig_->Save(Task());
    PutOnServer("big.bin", content_, Moment(12, 9, 0, 1));
    CutProxy proxy(rig_->server.port, /*nthDataConnection=*/2, /*afterBytes=*/100000,
                   Cut::CleanClose);
    Through(proxy.Port());

    EXPECT_EQ(rig_->Run(), RunOutcome::Success);

    EXPECT_TRUE(proxy.Cut()) << "the proxy never cut: the test proved nothing";
    EXPECT_EQ(Only(Report(), "Fehler:"), Lines{});
    EXPECT_TRUE(Contents(Archive("Web.zip")) == Lines{"{folder}/big.bin=" + content_});
}

INSTANTIATE_TEST_SUITE_P(Servers, BackupShortCopyTest, ::testing::Values("vsftpd", "pyftpdlib"),
                         [](const auto& paramInfo) { return std::string(paramInfo.param); });

}  // namespace
}  // namespace quillav::test
