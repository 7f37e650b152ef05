// Synchronisations against servers that cannot take several commands at once (pyftpdlib of
// the fixture scripts with --together: it drops all but the first command of a read, closes
// the connection, or answers only the last), beside the same server answering honestly: the
// same files, times and report lines; the event log says once that the server takes one
// command at a time, the next run starts that way, and a week later a run tries again.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/one_command_server.h"
#include "sync_rig.h"

namespace quillav::test {
namespace {

// The parameter is the server's --together: "answer" is the honest server.
class OneCommandSyncTest : public SyncServerTest {
  protected:
    void SetUp() override {
        server_ = StartOneCommandServer(GetParam());
        rig_ = std::make_unique<SyncRig>(AsTestServer(*server_));
        folder_ = "sync";
        served_ = server_->Data() / folder_;
        localRoot_ = local_.Path().string() + "/local/";
        remoteRoot_ = "/" + folder_ + "/";
        MakeServerFolder("");
    }

    bool LosesCommands() const { return std::string(GetParam()) != "answer"; }
    std::string EventLog() const { return ReadText(rig_->eventLog.FilePath()); }

    // The first run, then the checks that hold after it on every kind of server.
    void CheckFirstRunFound() {
        EXPECT_EQ(Occurrences(EventLog(), kOneCommandNotice), LosesCommands() ? 1u : 0u);
        EXPECT_EQ(Remembered(rig_->settings, *server_, rig_->clock.Now()), LosesCommands());
        EXPECT_GE(server_->LogLines(kTogetherRead), 1u);
    }

    // The server saw `together` reads with several commands before the second run.
    void ExpectSecondRunBatches(std::size_t together) {
        if (LosesCommands()) {
            EXPECT_EQ(server_->LogLines(kTogetherRead), together)
                << "the second run sends one command at a time from the start";
        } else {
            EXPECT_GT(server_->LogLines(kTogetherRead), together);
        }
    }

    static DateTime TimeOf(int number) { return Moment(10, 7, number, number); }
    static std::string Name(int number) {
        return "f" + std::to_string(100 + number).substr(1) + ".txt";
    }

    std::unique_ptr<FaultyFtpServer> server_;
};

// 15 files on the server: each arrives with its own time, whatever the server does with
// commands sent together; the second run starts one command at a time and has nothing to do.
TEST_P(OneCommandSyncTest, DownloadGetsEveryFileWithItsTime) {
    Lines names;
    for (int number = 1; number <= 15; ++number) {
        PutOnServer(Name(number), "content " + Name(number), TimeOf(number));
        names.push_back(Name(number));
    }
    const SyncTask task = rig_->Task(localRoot_, remoteRoot_, false);

    rig_->Run(task);

    EXPECT_EQ(Only(Report(), "Fehler:"), Lines{});
    EXPECT_EQ(Only(Report(), "Nicht "), Lines{});
    EXPECT_EQ(Only(Report(), "Heruntergeladen:"),
              Labelled(names, "Heruntergeladen:   ", "{remote}"));
    EXPECT_EQ(TreeOf(localRoot_), names);
    for (int number = 1; number <= 15; ++number) {
        EXPECT_EQ(ReadText(localRoot_ + Name(number)), "content " + Name(number));
        EXPECT_EQ(GetLocalFileModTime(localRoot_ + Name(number)), TimeOf(number)) << number;
    }
    CheckFirstRunFound();
    const std::size_t together = server_->LogLines(kTogetherRead);

    rig_->Run(task);

    EXPECT_EQ(Only(Report(), "Heruntergeladen:"), Lines{});
    EXPECT_EQ(Only(Report(), "Fehler:"), Lines{});
    ExpectSecondRunBatches(together);
    EXPECT_EQ(Occurrences(EventLog(), kOneCommandNotice), LosesCommands() ? 1u : 0u);

    // a week on, the run tries sending commands together again, and finds out again
    rig_->clock.Set(Moment(28, 9, 0));
    PutOnServer(Name(3), "changed", PlusSeconds(TimeOf(3), 60));
    rig_->Run(task);

    EXPECT_EQ(Only(Report(), "Heruntergeladen:"), Lines{"Heruntergeladen:   {remote}" + Name(3)});
    EXPECT_EQ(GetLocalFileModTime(localRoot_ + Name(3)), PlusSeconds(TimeOf(3), 60));
    EXPECT_GT(server_->LogLines(kTogetherRead), together);
    EXPECT_EQ(Occurrences(EventLog(), kOneCommandNotice), LosesCommands() ? 2u : 0u);
}

// Unchanged, changed and new files in the root, and new files in a folder the run creates:
// there the first commands sent together are a rename (nothing needs looking up first), then
// a time with its read-back. No temporary file stays, every copy has its source's time.
TEST_P(OneCommandSyncTest, UploadSendsWhatChangedAndLeavesNoTemporaryFile) {
    Lines uploaded;
    Lines tree;
    for (int number = 1; number <= 15; ++number) {
        const std::string name = Name(number);
        const int kind = number % 3;  // 0 unchanged, 1 changed, 2 new
        PutLocal(name, "local " + name, TimeOf(number));
        if (kind == 0) {
            PutOnServer(name, "local " + name, TimeOf(number));
        } else if (kind == 1) {
            PutOnServer(name, "old " + name, PlusSeconds(TimeOf(number), -600));
        }
        PutLocal("0new/" + name, "new " + name, TimeOf(number));
        uploaded.push_back("0new/" + name);
        tree.push_back(name);
    }
    for (int number = 1; number <= 15; ++number) {
        if (number % 3 != 0) {
            uploaded.push_back(Name(number));
        }
    }
    tree.insert(tree.begin(), "0new/");
    for (int number = 1; number <= 15; ++number) {
        tree.insert(tree.begin() + number, "0new/" + Name(number));
    }
    const SyncTask task = rig_->Task(localRoot_, remoteRoot_, true);

    rig_->Run(task);

    EXPECT_EQ(Only(Report(), "Fehler:"), Lines{});
    EXPECT_EQ(Only(Report(), "Nicht "), Lines{});
    EXPECT_EQ(Only(Report(), "Hochgeladen:"), Labelled(uploaded, "Hochgeladen:       ", "{local}"));
    EXPECT_EQ(TreeOf(served_), tree) << "no temporary file stays";
    for (int number = 1; number <= 15; ++number) {
        EXPECT_EQ(ReadText(served_ / Name(number)), "local " + Name(number));
        EXPECT_EQ(GetLocalFileModTime(served_ / Name(number)), TimeOf(number)) << number;
        EXPECT_EQ(GetLocalFileModTime(served_ / "0new" / Name(number)), TimeOf(number)) << number;
    }
    CheckFirstRunFound();
    const std::size_t together = server_->LogLines(kTogetherRead);

    rig_->Run(task);

    EXPECT_EQ(Only(Report(), "Hochgeladen:"), Lines{});
    EXPECT_EQ(Only(Report(), "Fehler:"), Lines{});
    EXPECT_EQ(TreeOf(served_), tree);
    ExpectSecondRunBatches(together);
}

INSTANTIATE_TEST_SUITE_P(Servers, OneCommandSyncTest, ::testing::ValuesIn(kOneCommandKinds),
                         KindName);

}  // namespace
}  // namespace quillav::test
