/*
 * Checks SchedulerCore. On each Tick it reads the stored backup and sync tasks and decides per
 * task whether to run it, move its next run on, or leave it, reporting through a SchedulerActions
 * object. DecideDueTask holds the timing rule: a task runs when it is under two seconds late, or
 * later than that only when catching up is requested. RecordingActions replaces the real actions;
 * it advances the fixed clock and stores new run times as a run would. Further cases cover run
 * locks held by another process, and tasks with unreadable values, which stay held back until
 * released.
 */
#include "scheduling/scheduler_core.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "scheduling/next_execution.h"
#include "scheduling/task_run_lock.h"
#include "store/task_store.h"
#include "support/fixed_clock.h"
#include "support/temp_dir.h"

namespace quillav {
namespace {

// Sunday 13 December 2026, 09:00.
const DateTime kNow = EncodeDateTime({2026, 12, 13}, {9, 0, 0, 0});

// DateTime counts days, so seconds are divided by 86400. A negative count gives a moment still
// ahead.
DateTime SecondsBefore(DateTime moment, double seconds) {
    return moment - seconds / 86400.0;
}

// Remembers what the tick asked for; a run stores its run times and lasts `runSeconds`, as a
// real run does.
class RecordingActions final : public SchedulerActions {
  public:
    RecordingActions(SettingsStore& store, test::FixedClock& clock)
        : store_(store), clock_(clock) {}
    // Advances the clock by runSeconds before computing the next run, so the new next run lies
    // after the run ends. The start is stored as the last run. Later tasks in the same tick then
    // see the later clock.
    void RunTask(TaskKind kind, const std::string& name) override {
        runs.push_back(std::string(KindKeyName(kind)) + "/" + name);
        const DateTime start = clock_.Now();
        clock_.Set(start + runSeconds / 86400.0);
        TaskStore(store_).WriteRunTimes(
            kind, name, ComputeNextExecution(store_, clock_, name, KindKeyName(kind)), start);
    }
    // Records the task and keeps only the latest target.
    void MovedOn(TaskKind kind, const std::string& name, DateTime next) override {
        moved.push_back(std::string(KindKeyName(kind)) + "/" + name);
        lastMovedTo = next;
    }
    void TaskFailed(TaskKind kind, const std::string& name, const std::string& message) override {
        failures.push_back(std::string(KindKeyName(kind)) + "/" + name + ": " + message);
    }

    double runSeconds = 1;
    std::vector<std::string> runs;
    std::vector<std::string> moved;
    std::vector<std::string> failures;
    DateTime lastMovedTo = 0;

  private:
    SettingsStore& store_;
    test::FixedClock& clock_;
};

// Members initialize in declaration order. store_ needs dir_, and tasks_ and core_ need store_,
// clock_ and appData_, so reordering them would pass unconstructed objects.
class SchedulerCoreTest : public ::testing::Test {
  protected:
    // A daily task at 10:00 whose stored next run is `next`.
    void AddDaily(TaskKind kind, const std::string& name, DateTime next) {
        Schedule schedule;
        schedule.automaticEnabled = true;
        schedule.typeMulti = 0;
        schedule.multiTime = EncodeTime(10, 0);
        if (kind == TaskKind::Backup) {
            BackupTask task;
            task.name = name;
            task.schedule = schedule;
            task.nextExec = next;
            tasks_.WriteTask(task);
        } else {
            SyncTask task;
            task.name = name;
            task.schedule = schedule;
            task.nextExec = next;
            tasks_.WriteTask(task);
        }
    }

    DateTime StoredNext(TaskKind kind, const std::string& name) {
        return kind == TaskKind::Backup ? tasks_.LoadBackupTask(name).nextExec
                                        : tasks_.LoadSyncTask(name).nextExec;
    }

    test::TempDir dir_;
    SettingsStore store_{dir_ / "settings.db"};
    TaskStore tasks_{store_};
    test::FixedClock clock_{kNow};
    std::string appData_ = (dir_ / "app").string() + "/";
    SchedulerCore core_{store_, clock_, appData_};
    RecordingActions actions_{store_, clock_};
};

// DecideDueTask(now, next, fetchTasks): under 2 s late runs; 2 s or more is moved on unless
// fetchTasks asks to catch up; a next run of 0 is never due.
TEST(DecideDueTask, TheTwoSecondWindow) {
    struct Case {
        const char* what;
        double secondsLate;  // negative: still ahead
        bool fetchTasks;
        DueAction expected;
    };
    const Case cases[] = {
        {"still ahead", -1, false, DueAction::NotDue},
        {"exactly now", 0, false, DueAction::Run},
        {"1.999 s late", 1.999, false, DueAction::Run},
        {"2 s late, no catching up", 2, false, DueAction::MoveOn},
        {"2 s late, catching up", 2, true, DueAction::Run},
        {"three days late, no catching up", 3 * 86400, false, DueAction::MoveOn},
        {"three days late, catching up", 3 * 86400, true, DueAction::Run},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecideDueTask(kNow, SecondsBefore(kNow, c.secondsLate), c.fetchTasks), c.expected)
            << c.what;
    }
    EXPECT_EQ(DecideDueTask(kNow, 0, true), DueAction::NotDue) << "no next run";
}

TEST_F(SchedulerCoreTest, TicksAsTheTableSays) {
    struct Case {
        const char* what;
        double backupLate;  // seconds; NaN-free: a huge negative keeps a task out
        double syncLate;
        bool fetchTasks;
        double runSeconds;
        std::vector<std::string> runs;
        std::vector<std::string> moved;
    };
    // kAhead puts a task at 10:00 today, one hour ahead. kThreeDays puts it at 10 December, 10:00.
    constexpr double kAhead = -3600;
    constexpr double kThreeDays = 3 * 86400 - 3600;  // 10 December, 10:00
    // With two tasks due, the backup runs first. A 3 s run leaves the sync 3 s late, past the
    // window, so without catching up it is moved on.
    const Case cases[] = {
        {"due now", 0.5, kAhead, false, 1, {"Backups/Web"}, {}},
        {"three days missed, catching up", kThreeDays, kAhead, true, 1, {"Backups/Web"}, {}},
        {"three days missed, not caught up", kThreeDays, kAhead, false, 1, {}, {"Backups/Web"}},
        {"two due at once, backup first",
         0,
         0,
         true,
         5,
         {"Backups/Web", "Synchronisations/Web"},
         {}},
        {"two due at once, the first run lasts 3 s, not caught up",
         0,
         0,
         false,
         3,
         {"Backups/Web"},
         {"Synchronisations/Web"}},
        {"nothing due", kAhead, kAhead, true, 1, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row resets the clock and rewrites both tasks, because the previous row's runs
        // stored new next runs.
        clock_.Set(kNow);
        AddDaily(TaskKind::Backup, "Web", SecondsBefore(kNow, c.backupLate));
        AddDaily(TaskKind::Sync, "Web", SecondsBefore(kNow, c.syncLate));
        actions_.runs.clear();
        actions_.moved.clear();
        actions_.runSeconds = c.runSeconds;
        core_.Tick(c.fetchTasks, actions_);
        EXPECT_EQ(actions_.runs, c.runs);
        EXPECT_EQ(actions_.moved, c.moved);
        EXPECT_TRUE(actions_.failures.empty());
        // Whatever happened, nothing stays due: the earliest next run lies ahead.
        EXPECT_GT(core_.EarliestNextExec(actions_), clock_.Now());
    }
}

// A daily 10:00 task missed since 10 December. At 09:00, today's 10:00 is still ahead, so that
// becomes the target; it is both reported and stored.
TEST_F(SchedulerCoreTest, AMissedRunMovesToTheNextMomentAfterThePresent) {
    AddDaily(TaskKind::Sync, "Web", EncodeDateTime({2026, 12, 10}, {10, 0, 0, 0}));
    core_.Tick(false, actions_);
    const DateTime today = EncodeDateTime({2026, 12, 13}, {10, 0, 0, 0});
    EXPECT_EQ(actions_.lastMovedTo, today);
    EXPECT_EQ(StoredNext(TaskKind::Sync, "Web"), today);
    EXPECT_EQ(core_.EarliestNextExec(actions_), today);
}

TEST_F(SchedulerCoreTest, ATaskAnotherProcessRunsIsLeftToThatProcess) {
    const DateTime due = SecondsBefore(kNow, 3 * 86400);
    AddDaily(TaskKind::Sync, "Web", due);
    AddDaily(TaskKind::Backup, "Other", SecondsBefore(kNow, 1));
    // ready tells the parent whether the child got the lock. release keeps the child, and its
    // lock, alive until the parent closes its write end.
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child closes its copy of release's write end, so its read ends when the parent closes.
    // It takes the sync run lock under the lower-case name "web", reports, then waits.
    if (child == 0) {
        ::close(release[1]);
        const auto lock = TryLockTaskRun(appData_, TaskKind::Sync, "web");
        const char byte = lock ? 1 : 0;
        [[maybe_unused]] auto written = ::write(ready[1], &byte, 1);
        char ignored;
        [[maybe_unused]] auto got = ::read(release[0], &ignored, 1);
        ::_exit(0);
    }
    ::close(release[0]);
    char locked = 0;
    ASSERT_EQ(::read(ready[0], &locked, 1), 1);
    ASSERT_EQ(locked, 1);

    // Both modes are tried. The sync is three days late, so without the lock, catching up would
    // run it and not catching up would move it on.
    for (bool fetchTasks : {true, false}) {
        core_.Tick(fetchTasks, actions_);
    }
    EXPECT_EQ(actions_.runs, std::vector<std::string>{"Backups/Other"});
    EXPECT_TRUE(actions_.moved.empty());
    EXPECT_EQ(StoredNext(TaskKind::Sync, "Web"), due) << "the other process stores it";

    ::close(release[1]);
    // waitpid makes sure the child has exited and its lock is gone before the next tick.
    int status = 0;
    ::waitpid(child, &status, 0);
    // Catching up is requested because the sync is three days late.
    core_.Tick(true, actions_);
    EXPECT_EQ(actions_.runs.back(), "Synchronisations/Web") << "free again: it runs";
}

TEST_F(SchedulerCoreTest, ATaskThatFailsIsHeldBackAndTheOthersGoOn) {
    AddDaily(TaskKind::Backup, "Broken", SecondsBefore(kNow, 1));
    AddDaily(TaskKind::Sync, "Web", SecondsBefore(kNow, 1));
    // A "NextExec" of the wrong kind: reading it raises a store error.
    store_.OpenKey(TaskStore::TaskKeyPath(TaskKind::Backup, "Broken"))
        ->WriteString("NextExec", "morgen");

    // The backup's wrongly typed NextExec fails only that task; the sync, one second late, still
    // runs.
    core_.Tick(false, actions_);
    EXPECT_EQ(actions_.runs, std::vector<std::string>{"Synchronisations/Web"});
    ASSERT_EQ(actions_.failures.size(), 1u);
    EXPECT_NE(actions_.failures[0].find("Backups/Broken: "), std::string::npos);
    // IsHeld is asked with the lower-case name, while the task is stored as "Broken".
    EXPECT_TRUE(core_.IsHeld(TaskKind::Backup, "broken"));

    // Held back, it neither keeps the scheduler waiting nor is reported again.
    const DateTime earliest = core_.EarliestNextExec(actions_);
    // The sync ran and stored today's 10:00. The held backup is not counted.
    EXPECT_EQ(earliest, EncodeDateTime({2026, 12, 13}, {10, 0, 0, 0}));
    EXPECT_EQ(actions_.failures.size(), 1u);

    // Release lets the next read try the task again; that read fails and reports a second time.
    core_.Release(TaskKind::Backup, "Broken");
    core_.EarliestNextExec(actions_);
    EXPECT_EQ(actions_.failures.size(), 2u) << "released, it is read again";
}

}  // namespace
}  // namespace quillav
