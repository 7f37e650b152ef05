/*
 * Exercises SaveTask against a real settings store, a fixed clock and a German-format event log.
 * The tests cover what a saved task stores (next run, definition time, profile, password) and when
 * a name clash calls the confirm callback. They also cover what a rename carries over, which
 * failed checks throw before anything is written, and which strings ParseTimeOfDay rejects. The
 * fixture's members are built in declaration order, so the context sees the same settings, clock
 * and log that the assertions read back.
 */
#include "assistant/task_saving.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "logging/event_log.h"
#include "platform/regional_format.h"
#include "store/password_scrambler.h"
#include "store/task_store.h"
#include "support/fixed_clock.h"
#include "support/temp_dir.h"

namespace quillav {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class TaskSavingTest : public ::testing::Test {
  protected:
    test::TempDir dir_;
    // Declared after dir_ so the folder exists when the store opens its file.
    SettingsStore settings_{dir_ / "settings.db"};
    TaskStore store_{settings_};
    // Saturday 12 December 2026, 10:00
    test::FixedClock clock_{EncodeDateTime({2026, 12, 12}, {10, 0})};
    // The expected log timestamp 12.12.2026 10:00:00 follows this regional format.
    RegionalFormat format_{"de_DE.UTF-8"};
    // Appending an empty component gives the folder path with a trailing separator; the log then
    // lands as quillav.log inside it, where Log() reads it.
    EventLog log_{(dir_.Path() / "").string(), format_, clock_};
    TaskSaveContext context_{settings_, clock_, log_};

    static SyncTask Sync(const std::string& name) {
        SyncTask task;
        task.name = name;
        task.localDir = "/home/anna/web";
        task.ftpDir = "/htdocs";
        task.connection = {"ftp.example.org", "anna", "pw", true, false, 1, ""};
        return task;
    }

    static BackupTask Backup(const std::string& name) {
        BackupTask task;
        task.name = name;
        task.create = "/srv/sicherung";
        task.folders = {"/web/"};
        task.connection = {"ftp.example.org", "anna", "pw", true, false, 1, ""};
        return task;
    }

    // Read in binary so the \r\n line ends reach the comparisons unchanged.
    std::string Log() {
        std::ifstream in(dir_ / "quillav.log", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // A confirm callback that refuses; passed where no question is expected, so a wrongly asked
    // clash makes SaveTask return false and the test fail.
    static bool Never() { return false; }
};

TEST_F(TaskSavingTest, ANewAutomaticTaskGetsItsNextRunProfileAndLogEntry) {
    SyncTask task = Sync("Web");
    task.schedule.automaticEnabled = true;
    // With the clock at 10:00 and the time set to 18:00, the expected next run is 18:00 on the
    // same day.
    task.schedule.typeMulti = 0;
    task.schedule.multiTime = ParseTimeOfDay("18:00");
    ASSERT_TRUE(SaveTask(context_, task, "", Never));

    const SyncTask stored = store_.LoadSyncTask("Web");
    EXPECT_EQ(stored.nextExec, EncodeDateTime({2026, 12, 12}, {18, 0}));
    // The definition time is the save time, taken from the fixed clock.
    EXPECT_EQ(stored.definition, clock_.Now());
    EXPECT_EQ(stored.connection.password, "pw");
    // The connection's host becomes the single stored profile.
    EXPECT_THAT(store_.ListProfiles(), ElementsAre("ftp.example.org"));
    // The entry's lines end in \r\n and it closes with a line of 77 dashes.
    EXPECT_EQ(Log(),
              "Zeitpunkt:          12.12.2026 10:00:00\r\n"
              "Programmaktion:     Synchronisations-Auftrag erstellt\r\n"
              "Auftragsname:       Web\r\n" +
                  std::string(77, '-') + "\r\n");
    // NextExec stays the last value of the key, as every save writes it.
    EXPECT_EQ(settings_.OpenKey(TaskStore::TaskKeyPath(TaskKind::Sync, "Web"))->ValueNames().back(),
              "NextExec");
}

TEST_F(TaskSavingTest, AManualTaskHasNoNextRun) {
    // Without automaticEnabled the stored next run is 0.
    ASSERT_TRUE(SaveTask(context_, Sync("Web"), "", Never));
    EXPECT_EQ(store_.LoadSyncTask("Web").nextExec, 0);
}

TEST_F(TaskSavingTest, ClashAsksAndEditingMayChangeOnlyTheCase) {
    ASSERT_TRUE(SaveTask(context_, Backup("Daten"), "", Never));
    SyncTask sameNameOtherKind = Sync("Daten");
    // Names clash only within one kind, so a sync task may share a backup task's name and Never is
    // not even called.
    EXPECT_TRUE(SaveTask(context_, sameNameOtherKind, "", Never));  // no question asked

    int asked = 0;
    // DATEN differs from the stored Daten only in case, which still counts as a clash.
    BackupTask changed = Backup("DATEN");
    changed.instances = 5;
    // Refusing returns false and leaves the stored task as it was, instances still 1.
    EXPECT_FALSE(SaveTask(context_, changed, "", [&] { return ++asked, false; }));
    EXPECT_EQ(store_.LoadBackupTask("Daten").instances, 1);
    // Confirming replaces it: only the new spelling is listed, and loading by the old spelling
    // still finds it, so lookups ignore case.
    EXPECT_TRUE(SaveTask(context_, changed, "", [&] { return ++asked, true; }));
    EXPECT_EQ(asked, 2);
    EXPECT_THAT(store_.ListTasks(TaskKind::Backup), ElementsAre("DATEN"));
    EXPECT_EQ(store_.LoadBackupTask("Daten").instances, 5);

    // Editing under the same name in another case asks nothing and renames.
    store_.WriteRunTimes(TaskKind::Backup, "DATEN", 0, 46000);
    store_.SetArchiveSeal("DATEN", "1:100000:ab:cd");
    // The last argument names the task being edited; it equals the new name apart from case, so no
    // question is asked.
    EXPECT_TRUE(SaveTask(context_, Backup("daten"), "DATEN", [&] { return ++asked, false; }));
    EXPECT_EQ(asked, 2);
    EXPECT_THAT(store_.ListTasks(TaskKind::Backup), ElementsAre("daten"));
    EXPECT_EQ(store_.LoadBackupTask("daten").lastExec, 46000);  // the last run stays
    EXPECT_EQ(store_.ArchiveSeal("daten"), "1:100000:ab:cd");   // and the archive's seal
    EXPECT_THAT(Log(), HasSubstr("Backup-Auftrag bearbeitet"));
}

TEST_F(TaskSavingTest, RenamingOntoAnotherTaskReplacesItWhenConfirmed) {
    ASSERT_TRUE(SaveTask(context_, Sync("A"), "", Never));
    ASSERT_TRUE(SaveTask(context_, Sync("B"), "", Never));
    store_.WriteRunTimes(TaskKind::Sync, "A", 0, 46001);
    store_.WriteRunTimes(TaskKind::Sync, "B", 0, 46002);
    // Editing A under the name B clashes with the existing B; confirming leaves a single B.
    EXPECT_TRUE(SaveTask(context_, Sync("B"), "A", [] { return true; }));
    EXPECT_THAT(store_.ListTasks(TaskKind::Sync), ElementsAre("B"));
    // The edited task's last run, not that of the task it replaced.
    EXPECT_EQ(store_.LoadSyncTask("B").lastExec, 46001);
}

TEST_F(TaskSavingTest, FailedChecksWriteNothing) {
    BackupTask noPicks = Backup("X");
    noPicks.folders.clear();
    BackupTask shortTarget = Backup("X");
    shortTarget.create = "C";
    BackupTask badName = Backup("a/b");
    BackupTask longPassword = Backup("X");
    // A 190-character archive password throws PasswordNotStorable, an error apart from the
    // TaskInputError checks.
    longPassword.archivePassword = std::string(190, 'p');
    // Each invalid task is paired with part of its message, where \r splits the text into two
    // lines.
    const std::pair<BackupTask, std::string> cases[] = {
        {noPicks, "Bitte wählen Sie Dateien/Ordner aus,\rdie gesichert werden sollen!"},
        {shortTarget, "Bitte wählen Sie einen gültigen Speicherort\rfür diesen Auftrag!"},
        {Backup(""), "Bitte legen Sie einen eindeutigen Namen\rfür diesen Auftrag fest!"},
        {badName, "Der Name darf"},
    };
    for (const auto& [task, message] : cases) {
        try {
            SaveTask(context_, task, "", Never);
            // Reached only if SaveTask returned instead of throwing.
            ADD_FAILURE() << "saved " << task.name;
        } catch (const TaskInputError& error) {
            EXPECT_THAT(error.what(), HasSubstr(message));
        }
    }
    EXPECT_THROW(SaveTask(context_, longPassword, "", Never), PasswordNotStorable);
    // None of the five failures left a task, a profile or a log entry behind.
    EXPECT_THAT(store_.ListTasks(TaskKind::Backup), ::testing::IsEmpty());
    EXPECT_THAT(store_.ListProfiles(), ::testing::IsEmpty());
    EXPECT_EQ(Log(), "");

    BackupTask twoLetters = Backup("X");
    twoLetters.create = "C:";
    // A drive letter with a colon is accepted and stored with a trailing slash, while the single
    // letter C above is rejected.
    EXPECT_TRUE(SaveTask(context_, twoLetters, "", Never));  // becomes "C:/"
    EXPECT_EQ(store_.LoadBackupTask("X").create, "C:/");
}

// Only H:MM or HH:MM with hours 0 to 23 and minutes 00 to 59 parse; a one-digit minute, a missing
// colon, seconds, a sign or letters throw TaskInputError.
TEST(TimeOfDay, AcceptsOnlyRealTimes) {
    EXPECT_EQ(ParseTimeOfDay("8:05"), EncodeTime(8, 5));
    EXPECT_EQ(ParseTimeOfDay("23:59"), EncodeTime(23, 59));
    for (const char* bad :
         {"24:00", "12:60", "1205", "12:5", "", ":00", "-1:00", "12:00:00", "ab:cd"}) {
        EXPECT_THROW(ParseTimeOfDay(bad), TaskInputError) << bad;
    }
}

}  // namespace
}  // namespace quillav
