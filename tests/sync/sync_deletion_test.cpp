// Deletion of surplus entries on the target side, against real servers.

#include <gtest/gtest.h>

#include <string>

#include "sync_rig.h"

namespace quillav::test {
namespace {

class DeletionTest : public SyncServerTest {
  protected:
    void LockServerFolder(const std::string& relative) {
        fs::permissions(served_ / relative, fs::perms::none);  // the server's user cannot enter
    }
};

// Surplus remote entries go, innermost folders first; a folder still holding files the filters
// kept out stays with an error; nothing below an unreadable folder is touched; and an entry
// that differs from a local one only in case is never taken for surplus.
TEST_P(DeletionTest, UploadDeletesSurplusOnTheServerButNothingItCannotSee) {
    const DateTime time = Moment(12, 14, 0);
    PutLocal("a.txt", "a", time);
    PutLocal("Doc.txt", "doc", time);
    PutLocal("skip.bak", "excluded", time);
    PutOnServer("a.txt", "a", time);
    PutOnServer("doc.txt", "same name but for case", time);
    PutOnServer("extra.txt", "surplus", time);
    PutOnServer("x/y/other.txt", "surplus", time);
    PutOnServer("x/y/z/deep.txt", "surplus", time);
    PutOnServer("excl/only.bak", "excluded", time);
    PutOnServer("locked/inner.txt", "unseen", time);
    LockServerFolder("locked");
    SyncTask task = rig_->Task(localRoot_, remoteRoot_, true);
    task.deleteFiles = true;
    task.excludes = {"*.bak"};

    rig_->Run(task);

    const std::string r = "{remote}";
    EXPECT_EQ(
        Body(),
        (Lines{"Fehler:            Ordnerinhalt von \"" + r +
                   "locked/\" konnte nicht gelesen "
                   "werden",
               "Fehler:            Ordner \"" + r + "excl/\" konnte nicht gelöscht werden", "",
               "Nicht gelöscht:    " + r + "excl/", "", "Gelöscht:          " + r + "extra.txt",
               "Gelöscht:          " + r + "x/y/other.txt",
               "Gelöscht:          " + r + "x/y/z/deep.txt", "Gelöscht:          " + r + "x/y/z/",
               "Gelöscht:          " + r + "x/y/", "Gelöscht:          " + r + "x/", "",
               "Hochgeladen:       {local}Doc.txt"}));
    fs::permissions(served_ / "locked", fs::perms::owner_all);  // so that TreeOf can look in
    EXPECT_EQ(TreeOf(served_), (Lines{"Doc.txt", "a.txt", "doc.txt", "excl/", "excl/only.bak",
                                      "locked/", "locked/inner.txt"}));
}

// The same on the local side; a remote folder whose listing had lines nobody could read counts
// as unreadable, so its local counterpart keeps what the server may still hold.
TEST_P(DeletionTest, DownloadDeletesSurplusLocallyButNothingBelowAnUnreadFolder) {
    const DateTime time = Moment(13, 15, 0);
    PutOnServer("a.txt", "a", time);
    PutOnServer("odd/fine.txt", "fine", time);
    PutOnServer("odd/bad\nname", "splits its listing line", time);
    PutOnServer("locked/theirs.txt", "unseen", time);
    LockServerFolder("locked");
    PutLocal("a.txt", "a", time);
    PutLocal("extra.txt", "surplus", time);
    PutLocal("n1/n2/n3/f.txt", "surplus", time);
    PutLocal("odd/fine.txt", "fine", time);
    PutLocal("odd/mine.txt", "maybe on the server", time);
    PutLocal("locked/mine.txt", "maybe on the server", time);
    PutLocal("keep/x.bak", "excluded", time);
    SyncTask task = rig_->Task(localRoot_, remoteRoot_, false);
    task.deleteFiles = true;
    task.excludes = {"*.bak"};

    rig_->Run(task);

    const std::string r = "{remote}";
    const std::string l = "{local}";
    EXPECT_EQ(
        Body(),
        (Lines{"Fehler:            Ordnerinhalt von \"" + r +
                   "locked/\" konnte nicht gelesen "
                   "werden",
               "Fehler:            Ordnerinhalt von \"" + r +
                   "odd/\" konnte nicht gelesen "
                   "werden",
               "Fehler:            Ordner \"" + l + "keep/\" konnte nicht gelöscht werden", "",
               "Nicht gesichert:   " + r + "odd/bad",  // the first half of the split line
               "Nicht gelöscht:    " + l + "keep/", "", "Gelöscht:          " + l + "extra.txt",
               "Gelöscht:          " + l + "n1/n2/n3/f.txt",
               "Gelöscht:          " + l + "n1/n2/n3/", "Gelöscht:          " + l + "n1/n2/",
               "Gelöscht:          " + l + "n1/", ""}));
    EXPECT_EQ(TreeOf(localRoot_),
              (Lines{"a.txt", "keep/", "keep/x.bak", "locked/", "locked/mine.txt", "odd/",
                     "odd/fine.txt", "odd/mine.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Servers, DeletionTest, ::testing::Values("vsftpd", "pyftpdlib"),
                         [](const auto& paramInfo) { return std::string(paramInfo.param); });

}  // namespace
}  // namespace quillav::test
