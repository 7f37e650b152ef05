// Upload runs against real servers: transfers, time stamps, temporary names, reconnecting.

#include <gtest/gtest.h>

#include <string>

#include "cut_proxy.h"
#include "sync_rig.h"

namespace quillav::test {
namespace {

class UploadTest : public SyncServerTest {};

constexpr double kOneMillisecond = 1.0 / 86400000.0;

DateTime ServerTime(const fs::path& file) {
    return GetLocalFileModTime(file);
}

TEST_P(UploadTest, FirstRunBuildsTheMissingRootSecondSendsNothingThenOnlyTheChange) {
    const DateTime time = Moment(3, 10, 15, 20);
    PutLocal("a.txt", "alpha", time);
    PutLocal("sub/b.txt", "beta", PlusSeconds(time, 60));
    PutLocal("sub/deep/c.txt", "gamma", PlusSeconds(time, 120));
    fs::create_directories(localRoot_ + "empty");
    SyncTask task = rig_->Task(localRoot_, remoteRoot_ + "x/y", true);  // no trailing slash
    const std::string root = remoteRoot_ + "x/y/";
    MakeServerFolder("");

    rig_->Run(task);
    const Lines first = rig_->Report(localRoot_, root);
    EXPECT_EQ(first, ExpectedReport("upload_success.txt"));
    EXPECT_EQ(TreeOf(served_ / "x/y"),
              (Lines{"a.txt", "empty/", "sub/", "sub/b.txt", "sub/deep/", "sub/deep/c.txt"}));
    EXPECT_EQ(ReadText(served_ / "x/y/sub/deep/c.txt"), "gamma");
    EXPECT_NEAR(ServerTime(served_ / "x/y/a.txt"), time, kOneMillisecond);
    EXPECT_NEAR(ServerTime(served_ / "x/y/sub/deep/c.txt"), PlusSeconds(time, 120),
                kOneMillisecond);

    rig_->Run(task);
    const Lines second = rig_->Report(localRoot_, root);
    EXPECT_EQ(second, Lines(first.begin(), first.begin() + 11)) << "no line for equal files";

    PutLocal("sub/b.txt", "beta, changed", PlusSeconds(time, 600));
    rig_->Run(task);
    EXPECT_EQ(rig_->Report(localRoot_, root).back(), "Hochgeladen:       {local}sub/b.txt");
    EXPECT_EQ(ReadText(served_ / "x/y/sub/b.txt"), "beta, changed");
    EXPECT_FALSE(fs::exists(served_ / "x/y/sub/b.txt.quillav"));
}

// Times within two seconds count as equal unless the task transfers every file.
TEST_P(UploadTest, EqualTimesAreSkippedOnlyWithinTwoSecondsAndOnlyWhenAsked) {
    const DateTime time = Moment(4, 8, 0, 0);
    for (const auto& [name, offset] : {std::pair{"same.txt", 0}, std::pair{"two.txt", 2},
                                       std::pair{"three.txt", 3}, std::pair{"older.txt", -3}}) {
        PutLocal(name, "local", time);
        PutOnServer(name, "server", PlusSeconds(time, offset));
    }
    SyncTask task = rig_->Task(localRoot_, remoteRoot_, true);

    rig_->Run(task);
    EXPECT_EQ(rig_->state.SavedFiles, Lines{}) << "the lists are cleared after the run";
    EXPECT_EQ(Body(),
              Lines{""} + Labelled({"older.txt", "three.txt"}, "Hochgeladen:       ", "{local}"));
    EXPECT_EQ(ReadText(served_ / "two.txt"), "server");
    EXPECT_EQ(ReadText(served_ / "three.txt"), "local");

    task.skipEqualDates = false;
    rig_->Run(task);
    EXPECT_EQ(Body(), Lines{""} + Labelled({"older.txt", "same.txt", "three.txt", "two.txt"},
                                           "Hochgeladen:       ", "{local}"));
}

TEST_P(UploadTest, ATemporaryFileOfAnEarlierRunIsReplacedAndNeverSurplus) {
    const DateTime time = Moment(5, 12, 0);
    PutLocal("doc.txt", "new", time);
    PutOnServer("doc.txt", "old", PlusSeconds(time, -3600));
    PutOnServer("doc.txt.quillav", "half", PlusSeconds(time, -3600));
    SyncTask task = rig_->Task(localRoot_, remoteRoot_, true);
    task.deleteFiles = true;

    rig_->Run(task);

    EXPECT_EQ(Body(), (Lines{"", "Hochgeladen:       {local}doc.txt"}));
    EXPECT_EQ(TreeOf(served_), Lines{"doc.txt"});
    EXPECT_EQ(ReadText(served_ / "doc.txt"), "new");
}

// The complete upload cannot take the final name, not even after trying to delete the old
// entry: the temporary file is then the only complete copy and stays.
TEST_P(UploadTest, AnUploadThatCannotTakeTheFinalNameIsKept) {
    const std::string content(1 << 20, 'u');
    PutLocal("doc.txt", content, Moment(6, 9, 0));
    PutOnServer("doc.txt", "old", Moment(1, 9, 0));
    OnFirstTransferProgress([this] {
        BlockWithFolder(served_ / "doc.txt");
        HandToServer();
    });

    rig_->Run(rig_->Task(localRoot_, remoteRoot_, true));

    EXPECT_EQ(Body(),
              (Lines{"Fehler:            Datei \"{remote}doc.txt.quillav\" konnte nicht nach "
                     "\"{remote}doc.txt\" umbenannt werden",
                     "", "Nicht gesichert:   {local}doc.txt", ""}));
    EXPECT_TRUE(ReadText(served_ / "doc.txt.quillav") == content);
    EXPECT_EQ(ReadText(served_ / "doc.txt/inside.txt"), "blocks the name");
}

// The second data connection (the upload after the root's listing) breaks off, and with it the
// control connection: the run logs in again and sends the file once more.
TEST_P(UploadTest, ACutConnectionIsMadeAgainAndTheFileArrives) {
    CutProxy proxy(rig_->server.port, /*nthDataConnection=*/2, /*afterBytes=*/100000);
    rig_->session.ApplyProgramOptions(proxy.Port(), std::chrono::milliseconds(10000), {});
    const std::string big(1 << 20, 'q');
    PutLocal("big.bin", big, Moment(6, 7, 0));
    MakeServerFolder("");

    rig_->Run(rig_->Task(localRoot_, remoteRoot_, true));

    EXPECT_EQ(Body(), (Lines{"", "Hochgeladen:       {local}big.bin"}));
    EXPECT_EQ(ReadText(served_ / "big.bin"), big);
    EXPECT_TRUE(proxy.Cut()) << "the proxy never cut: the test proved nothing";
}

// The times of the files ahead are asked for many at once: across batches and folders each
// time must stay with its own file, so exactly the changed files go.
TEST_P(UploadTest, TimesAskedAheadStayWithTheirFiles) {
    const Lines changed = PutTreeWithChangesAcrossBatches(true);
    rig_->Run(rig_->Task(localRoot_, remoteRoot_, true));
    EXPECT_EQ(Body(), Lines{""} + Labelled(changed, "Hochgeladen:       ", "{local}"));
    EXPECT_EQ(ReadText(served_ / "b/f1149"), "new");
    EXPECT_EQ(ReadText(served_ / "b/f1148"), "same");
}

INSTANTIATE_TEST_SUITE_P(Servers, UploadTest, ::testing::Values("vsftpd", "pyftpdlib"),
                         [](const auto& paramInfo) { return std::string(paramInfo.param); });

}  // namespace
}  // namespace quillav::test
