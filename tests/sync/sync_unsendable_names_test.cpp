// Names that no FTP command can carry (a CR in a remote name, a LF in a local one): each is
// reported once, escaped, and passed over before any command is built for it, and the files
// whose times are asked together with it arrive with their own times. A second run has
// nothing to do.

#include <gtest/gtest.h>

#include <string>

#include "sync_rig.h"

namespace quillav::test {
namespace {

class UnsendableNamesTest : public SyncServerTest {
  protected:
    static DateTime TimeOf(int number) { return Moment(9, 8, number, number); }
    static std::string Name(int number) { return "a" + std::to_string(number) + ".txt"; }

    // a1.txt to a6.txt, each with a time of its own
    Lines OrdinaryNames() const {
        Lines names;
        for (int number = 1; number <= 6; ++number) {
            names.push_back(Name(number));
        }
        return names;
    }
};

TEST_P(UnsendableNamesTest, DownloadPassesOverARemoteNameWithACarriageReturn) {
    for (int number = 1; number <= 6; ++number) {
        PutOnServer(Name(number), "server " + Name(number), TimeOf(number));
    }
    PutOnServer("a3\revil.txt", "evil", TimeOf(7));
    // a local copy of that name is no surplus of the server
    PutLocal("a3\revil.txt", "kept", TimeOf(8));
    PutLocal("surplus.txt", "goes", TimeOf(8));
    SyncTask task = rig_->Task(localRoot_, remoteRoot_, false);
    task.deleteFiles = true;

    rig_->Run(task);

    const Lines report = Report();
    EXPECT_EQ(Only(report, "Fehler:"),
              Lines{"Fehler:            Ungültiger Dateiname \"{remote}a3\\x0Devil.txt\" wird "
                    "übersprungen"});
    EXPECT_EQ(Only(report, "Nicht "), Lines{"Nicht gesichert:   {remote}a3\\x0Devil.txt"});
    EXPECT_EQ(Only(report, "Heruntergeladen:"),
              Labelled(OrdinaryNames(), "Heruntergeladen:   ", "{remote}"));
    for (int number = 1; number <= 6; ++number) {
        EXPECT_EQ(ReadText(localRoot_ + Name(number)), "server " + Name(number));
        EXPECT_EQ(GetLocalFileModTime(localRoot_ + Name(number)), TimeOf(number)) << Name(number);
    }
    EXPECT_EQ(ReadText(localRoot_ + "a3\revil.txt"), "kept");
    EXPECT_FALSE(fs::exists(localRoot_ + "surplus.txt"));

    rig_->Run(task);

    EXPECT_EQ(Only(Report(), "Heruntergeladen:"), Lines{});
    EXPECT_EQ(Only(Report(), "Fehler:").size(), 1u);
}

TEST_P(UnsendableNamesTest, UploadPassesOverLocalNamesWithALineFeed) {
    for (int number = 1; number <= 6; ++number) {
        PutLocal(Name(number), "local " + Name(number), TimeOf(number));
    }
    PutLocal("a3\nevil.txt", "evil", TimeOf(7));
    PutLocal("f\nx/in.txt", "inside", TimeOf(7));
    SyncTask task = rig_->Task(localRoot_, remoteRoot_, true);
    task.deleteFiles = true;

    rig_->Run(task);

    const Lines report = Report();
    EXPECT_EQ(Only(report, "Fehler:"),
              (Lines{"Fehler:            Ungültiger Ordnername \"{local}f\\x0Ax/\" wird "
                     "übersprungen",
                     "Fehler:            Ungültiger Dateiname \"{local}a3\\x0Aevil.txt\" wird "
                     "übersprungen",
                     "Fehler:            Ungültiger Dateiname \"{local}f\\x0Ax/in.txt\" wird "
                     "übersprungen"}));
    EXPECT_EQ(Only(report, "Nicht "), (Lines{"Nicht gesichert:   {local}a3\\x0Aevil.txt",
                                             "Nicht gesichert:   {local}f\\x0Ax/in.txt"}));
    EXPECT_EQ(Only(report, "Hochgeladen:"),
              Labelled(OrdinaryNames(), "Hochgeladen:       ", "{local}"));
    EXPECT_EQ(TreeOf(served_), OrdinaryNames());
    for (int number = 1; number <= 6; ++number) {
        EXPECT_EQ(GetLocalFileModTime(served_ / Name(number)), TimeOf(number)) << Name(number);
    }

    rig_->Run(task);

    EXPECT_EQ(Only(Report(), "Hochgeladen:"), Lines{});
    EXPECT_EQ(Only(Report(), "Fehler:").size(), 3u);
    EXPECT_EQ(TreeOf(served_), OrdinaryNames());
}

INSTANTIATE_TEST_SUITE_P(Servers, UnsendableNamesTest,
                         ::testing::Values("vsftpd", "proftpd", "pyftpdlib"));

}  // namespace
}  // namespace quillav::test
