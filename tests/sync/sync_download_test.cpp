// Download runs against real servers: atomic replacement, cancelling, names from the server.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include "sync_rig.h"

namespace quillav::test {
namespace {

class DownloadTest : public SyncServerTest {
  protected:
    SyncTask Task() const { return rig_->Task(localRoot_, remoteRoot_, false); }
};

TEST_P(DownloadTest, AnExistingCopyIsReplacedWholeEvenWhenReadOnly) {
    const DateTime time = Moment(7, 9, 30, 10);
    PutOnServer("a.txt", "server a", time);
    PutOnServer("sub/b.txt", "server b", PlusSeconds(time, 5));
    PutLocal("a.txt", "old a", PlusSeconds(time, -60));
    PutLocal("a.txt.quillav", "left by an earlier run", time);
    fs::permissions(localRoot_ + "a.txt", fs::perms::owner_read | fs::perms::group_read);
    SyncTask task = Task();
    task.deleteFiles = true;

    rig_->Run(task);

    const Lines report = Report();
    EXPECT_EQ(Only(report, "Fehler:"), Lines{});
    EXPECT_EQ(Only(report, "Nicht "), Lines{});
    EXPECT_EQ(Only(report, "Heruntergeladen:"),
              Labelled({"a.txt", "sub/b.txt"}, "Heruntergeladen:   ", "{remote}"));
    EXPECT_EQ(TreeOf(localRoot_), (Lines{"a.txt", "sub/", "sub/b.txt"}));
    EXPECT_EQ(ReadText(localRoot_ + "a.txt"), "server a");
    EXPECT_EQ(GetLocalFileModTime(localRoot_ + "a.txt"), time);
    EXPECT_EQ(GetLocalFileModTime(localRoot_ + "sub/b.txt"), PlusSeconds(time, 5));
    struct stat status {};
    ASSERT_EQ(::stat((localRoot_ + "a.txt").c_str(), &status), 0);
    EXPECT_NE(status.st_mode & S_IWUSR, 0u) << "the new copy is not read-only";
}

// The user cancels while the changed file is on its way: the old copy stays untouched and the
// partial download goes.
TEST_P(DownloadTest, CancellingKeepsTheOldCopyAndRemovesThePartialOne) {
    PutOnServer("big.bin", std::string(8 << 20, 'n'), Moment(8, 10, 0));
    PutLocal("big.bin", "the old copy", Moment(1, 10, 0));
    const std::string partial = localRoot_ + "big.bin.quillav";
    std::uintmax_t partialSize = 0;
    OnFirstTransferProgress([&] {
        partialSize = fs::file_size(partial);
        rig_->session.CancelRun();
    });

    rig_->Run(Task());

    EXPECT_GT(partialSize, 0u);
    EXPECT_EQ(Report(), ExpectedReport("download_cancelled.txt"));
    EXPECT_EQ(TreeOf(localRoot_), Lines{"big.bin"});
    EXPECT_TRUE(ReadText(localRoot_ + "big.bin") == "the old copy");
}

// The complete new copy cannot take the final name: it stays under its temporary name, the
// only complete copy of the new content, and the old entry is not deleted for it.
TEST_P(DownloadTest, ACopyThatCannotTakeTheFinalNameIsKept) {
    const std::string content(1 << 20, 'd');
    PutOnServer("doc.txt", content, Moment(8, 11, 0));
    PutLocal("doc.txt", "old", Moment(1, 11, 0));
    OnFirstTransferProgress([this] { BlockWithFolder(localRoot_ + "doc.txt"); });

    rig_->Run(Task());

    EXPECT_EQ(Body(),
              (Lines{"Fehler:            Datei \"{local}doc.txt.quillav\" konnte nicht nach "
                     "\"{local}doc.txt\" umbenannt werden",
                     "", "Nicht gesichert:   {remote}doc.txt", ""}));
    EXPECT_TRUE(ReadText(localRoot_ + "doc.txt.quillav") == content);
    EXPECT_EQ(ReadText(localRoot_ + "doc.txt/inside.txt"), "blocks the name");
}

// Server names that would lead out of the local root are never followed.
TEST_P(DownloadTest, NamesThatWouldLeaveTheRootAreSkipped) {
    PutOnServer("ok.txt", "ok", Moment(9, 9, 0));
    PutOnServer("..\\escape.txt", "out", Moment(9, 9, 0));
    PutOnServer("dir\\x/in.txt", "in", Moment(9, 9, 0));
    const fs::path outside = fs::path(localRoot_).parent_path().parent_path();

    rig_->Run(Task());

    const Lines report = Report();
    EXPECT_EQ(
        Only(report, "Fehler:"),
        (Lines{"Fehler:            Ungültiger Ordnername \"{remote}dir\\x/\" wird übersprungen",
               "Fehler:            Ungültiger Dateiname \"{remote}..\\escape.txt\" wird "
               "übersprungen",
               "Fehler:            Ungültiger Dateiname \"{remote}dir\\x/in.txt\" wird "
               "übersprungen"}));
    EXPECT_EQ(Only(report, "Nicht gesichert:"),
              Labelled({"..\\escape.txt", "dir\\x/in.txt"}, "Nicht gesichert:   ", "{remote}"));
    EXPECT_EQ(TreeOf(localRoot_), Lines{"ok.txt"});
    EXPECT_FALSE(fs::exists(outside / "escape.txt"));
}

// On Linux only a lone local entry that differs in case takes the server's case; where two
// local entries differ only in case, neither is touched.
TEST_P(DownloadTest, LocalNamesTakeTheServersCaseOnlyWhereThatCannotHurt) {
    const DateTime time = Moment(10, 11, 0);
    PutOnServer("docs/a.txt", "a", time);
    PutOnServer("readme.txt", "server readme", time);
    PutLocal("Docs/a.txt", "a", time);
    PutLocal("Readme.txt", "mine", time);
    PutLocal("README.TXT", "also mine", time);

    rig_->Run(Task());

    const Lines report = Report();
    EXPECT_EQ(Only(report, "Fehler:"), Lines{});
    EXPECT_EQ(Only(report, "Heruntergeladen:"), Lines{"Heruntergeladen:   {remote}readme.txt"})
        << "docs/a.txt kept its equal time through the renaming";
    EXPECT_EQ(TreeOf(localRoot_),
              (Lines{"README.TXT", "Readme.txt", "docs/", "docs/a.txt", "readme.txt"}));
    EXPECT_EQ(ReadText(localRoot_ + "Readme.txt"), "mine");
}

// The times of the files ahead are asked for many at once: across batches and folders each
// time must stay with its own file, so exactly the changed files come.
TEST_P(DownloadTest, TimesAskedAheadStayWithTheirFiles) {
    const Lines changed = PutTreeWithChangesAcrossBatches(false);
    rig_->Run(Task());
    EXPECT_EQ(Only(Report(), "Heruntergeladen:"),
              Labelled(changed, "Heruntergeladen:   ", "{remote}"));
    EXPECT_EQ(Only(Report(), "Fehler:"), Lines{});
    EXPECT_EQ(ReadText(localRoot_ + "b/f1149"), "new");
    EXPECT_EQ(ReadText(localRoot_ + "b/f1148"), "same");
}

INSTANTIATE_TEST_SUITE_P(Servers, DownloadTest, ::testing::Values("vsftpd", "pyftpdlib"),
                         [](const auto& paramInfo) { return std::string(paramInfo.param); });

// A server that gives no file times: nothing can be compared, so nothing is downloaded.
class NoMdtmTest : public SyncServerTest {};

TEST_P(NoMdtmTest, EveryFileIsNotSavedWithoutATransfer) {
    PutOnServer("a.txt", "a", Moment(11, 8, 0));
    PutOnServer("sub/b.txt", "b", Moment(11, 8, 0));

    rig_->Run(rig_->Task(localRoot_, remoteRoot_, false));

    EXPECT_EQ(Body(), (Lines{"", "Nicht gesichert:   {remote}a.txt",
                             "Nicht gesichert:   {remote}sub/b.txt", ""}));
    EXPECT_EQ(TreeOf(localRoot_), Lines{"sub/"});
}

INSTANTIATE_TEST_SUITE_P(Servers, NoMdtmTest, ::testing::Values("pyftpdlib-nomdtm"),
                         [](const auto&) { return std::string("pyftpdlib_nomdtm"); });

}  // namespace
}  // namespace quillav::test
