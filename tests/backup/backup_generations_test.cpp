// Generations and update mode over several runs against real servers: which archive each run
// writes, what it holds, what CombinedExec becomes and what the report says.

#include <gtest/gtest.h>

#include <string>

#include "backup_rig.h"

namespace quillav::test {
namespace {

class BackupGenerationsTest : public BackupServerTest {};

// Four full runs with three generations: the newest is always generation 1; the fourth run
// drops the oldest. Each archive holds what the server held at its run.
TEST_P(BackupGenerationsTest, FullRunsRotateThreeGenerations) {
    BackupTask task = Task();
    task.instances = 3;
    rig_->Save(task);
    for (int run = 1; run <= 4; ++run) {
        SCOPED_TRACE(run);
        PutOnServer("a.txt", "run " + std::to_string(run), Moment(10, 8, run));
        EXPECT_EQ(rig_->Run(), RunOutcome::Success);
    }

    EXPECT_EQ(TargetFolder(), (Lines{"Web1.zip", "Web2.zip", "Web3.zip"}));
    EXPECT_EQ(Contents(Archive("Web1.zip")), Lines{"{folder}/a.txt=run 4"});
    EXPECT_EQ(Contents(Archive("Web2.zip")), Lines{"{folder}/a.txt=run 3"});
    EXPECT_EQ(Contents(Archive("Web3.zip")), Lines{"{folder}/a.txt=run 2"});
    EXPECT_EQ(rig_->TempLeftovers(), Lines{});
}

// Generations 1 and 3 exist but not 2: generation 3 goes, generation 1 becomes 2.
TEST_P(BackupGenerationsTest, AMissingGenerationLeavesAGap) {
    BackupTask task = Task();
    task.instances = 3;
    rig_->Save(task);
    fs::create_directories(target_);
    WriteText(Archive("Web1.zip"), "generation 1");
    WriteText(Archive("Web3.zip"), "generation 3");
    PutOnServer("a.txt", "new", Moment(10, 8, 0));

    EXPECT_EQ(rig_->Run(), RunOutcome::Success);

    EXPECT_EQ(TargetFolder(), (Lines{"Web1.zip", "Web2.zip"}));
    EXPECT_EQ(ReadText(Archive("Web2.zip")), "generation 1");
    EXPECT_EQ(Contents(Archive("Web1.zip")), Lines{"{folder}/a.txt=new"});
}

// CombineCount 2: a full archive, two updates, a full archive again, all in one file.
TEST_P(BackupGenerationsTest, UpdatesAreCombinedIntoAFullArchiveAfterCombineCount) {
    BackupTask task = Task();
    task.fullBackup = false;
    task.combineEnabled = true;
    task.combineCount = 2;
    task.instances = 1;
    rig_->Save(task);
    PutOnServer("a.txt", "a", Moment(10, 8, 0));
    const std::vector<std::pair<std::string, int>> expected = {
        {"full", 0}, {"update", 1}, {"update", 2}, {"full", 0}};

    for (std::size_t run = 0; run < expected.size(); ++run) {
        SCOPED_TRACE(run + 1);
        PutOnServer("run" + std::to_string(run + 1) + ".txt", "r", Moment(10, 9, 0));
        const std::string before =
            fs::exists(Archive("Web.zip")) ? ReadText(Archive("Web.zip")) : "";

        EXPECT_EQ(rig_->Run(), RunOutcome::Success);

        EXPECT_EQ(rig_->CombinedExec(), expected[run].second);
        const Lines saved = Only(Report(), "Gesichert:");
        if (expected[run].first == "full") {
            EXPECT_EQ(saved.size(), run + 2) << "a full run saves every file";
        } else {
            EXPECT_EQ(saved,
                      Lines{"Gesichert:         {folder}/run" + std::to_string(run + 1) + ".txt"})
                << "an update saves only what is new";
        }
    }
    EXPECT_EQ(TargetFolder(), Lines{"Web.zip"});
    EXPECT_EQ(Contents(Archive("Web.zip")).size(), 5u);
}

// An update: a changed file is replaced, a removed one deleted, an unchanged one left alone
// (no download), a new one added; what lies below a folder the server would not list stays,
// also where that folder's path turns up inside a deeper path.
TEST_P(BackupGenerationsTest, AnUpdateReplacesChangedAndRemovesVanishedButKeepsUnreadable) {
    BackupTask task = Task();
    task.fullBackup = false;
    rig_->Save(task);
    const DateTime time = Moment(11, 10, 0, 1);
    PutOnServer("changed.txt", "old", time);
    PutOnServer("gone.txt", "gone", time);
    PutOnServer("same.txt", "same", time);
    PutOnServer("emptied/x.txt", "x", time);
    PutOnServer("locked/kept.txt", "kept", time);
    PutOnServer("sub/" + folder_ + "/locked/inside.txt", "inside", time);
    ASSERT_EQ(rig_->Run(), RunOutcome::Success);

    PutOnServer("changed.txt", "new", PlusSeconds(time, 3));
    PutOnServer("added.txt", "added", time);
    RemoveFromServer("gone.txt");
    RemoveFromServer("emptied/x.txt");
    RemoveFromServer("sub");
    LockServerFolder("locked");

    EXPECT_EQ(rig_->Run(), RunOutcome::CompletedWithErrors);

    EXPECT_EQ(Report(), ExpectedReport("update_changes.txt"));
    EXPECT_EQ(Contents(Archive("Web.zip")),
              (Lines{"{folder}/same.txt=same", "{folder}/locked/kept.txt=kept",
                     "{folder}/sub/{folder}/locked/inside.txt=inside", "{folder}/emptied/",
                     "{folder}/locked/", "{folder}/sub/{folder}/locked/",
                     "{folder}/added.txt=added", "{folder}/changed.txt=new"}));
    const Lines& shown = rig_->view.recorder.actualTexts;
    EXPECT_EQ(std::count(shown.begin(), shown.end(),
                         "Datei \"/" + folder_ + "/same.txt\" wird heruntergeladen..."),
              1)
        << "only in the first run";
}

INSTANTIATE_TEST_SUITE_P(Servers, BackupGenerationsTest, ::testing::Values("vsftpd", "pyftpdlib"),
                         [](const auto& paramInfo) { return std::string(paramInfo.param); });

}  // namespace
}  // namespace quillav::test
