// Runs that end before any file is handled, compared with whole expected reports.

#include <gtest/gtest.h>

#include <string>

#include "sync_rig.h"

namespace quillav::test {
namespace {

class OutcomeTest : public SyncServerTest {};

// Once is enough: each server makes a wrong password wait a few seconds.
class LogInTest : public SyncServerTest {};

TEST_P(LogInTest, AFailedLogInEndsTheRunBeforeAnythingHappens) {
    PutLocal("a.txt", "a", Moment(14, 9, 0));
    SyncTask task = rig_->Task(localRoot_, remoteRoot_, true);
    task.connection.password = "wrong";

    rig_->Run(task);

    EXPECT_EQ(Report(), ExpectedReport("login_failed.txt"));
    EXPECT_FALSE(fs::exists(served_));
}

TEST_P(OutcomeTest, AMissingLocalRootAbortsAnUploadBeforeTheServerIsScanned) {
    MakeServerFolder("");
    PutOnServer("kept.txt", "kept", Moment(14, 9, 0));
    SyncTask task = rig_->Task(localRoot_ + "missing", remoteRoot_, true);
    task.deleteFiles = true;

    rig_->Run(task);

    EXPECT_EQ(rig_->Report(localRoot_ + "missing/", remoteRoot_),
              ExpectedReport("aborted_missing_local_root.txt"));
    EXPECT_EQ(TreeOf(served_), Lines{"kept.txt"});
}

TEST_P(OutcomeTest, AMissingLocalRootOfADownloadIsCreatedWithItsParents) {
    PutOnServer("a.txt", "a", Moment(14, 9, 0));
    SyncTask task = rig_->Task(localRoot_ + "p/q", remoteRoot_, false);

    rig_->Run(task);

    EXPECT_EQ(ReadText(localRoot_ + "p/q/a.txt"), "a");
}

// A required value that is missing ends the run through the frame's unexpected-error path,
// after the log-in, whose connection is dropped all the same.
TEST_P(OutcomeTest, AMissingDirectionEndsTheRunAsAnUnexpectedError) {
    SyncTask task = rig_->Task(localRoot_, remoteRoot_, true);
    TaskStore(rig_->settings).WriteTask(task);
    rig_->settings.OpenKey(TaskStore::TaskKeyPath(TaskKind::Sync, task.name))
        ->DeleteValue("LocalToFTP");

    RunSyncTask(rig_->context, rig_->session, task.name);

    const Lines report = Report();
    ASSERT_GE(report.size(), 8u);
    EXPECT_EQ(report[7],
              "Abbruch:           Unbehandelte Ausnahme (Der Wert \"LocalToFTP\" im "
              "Schlüssel \"" +
                  TaskStore::TaskKeyPath(TaskKind::Sync, task.name) + "\" fehlt.)");
    EXPECT_FALSE(rig_->session.Client().Connected());
}

INSTANTIATE_TEST_SUITE_P(Servers, LogInTest, ::testing::Values("vsftpd"),
                         [](const auto& paramInfo) { return std::string(paramInfo.param); });
INSTANTIATE_TEST_SUITE_P(Servers, OutcomeTest, ::testing::Values("vsftpd", "pyftpdlib"),
                         [](const auto& paramInfo) { return std::string(paramInfo.param); });

}  // namespace
}  // namespace quillav::test
