#pragma once

#include <set>
#include <string>
#include <utility>

#include "platform/clock.h"
#include "platform/date_time.h"
#include "platform/settings_store.h"
#include "store/task_records.h"

namespace quillav {

// What the tick does with one task whose "NextExec" it has just read.
enum class DueAction { NotDue, Run, MoveOn };

// A moment that has come runs when it came less than 2 whole seconds ago, or when missed runs
// are caught up; otherwise it is moved on to the next moment.
DueAction DecideDueTask(DateTime now, DateTime nextExec, bool fetchTasks);

// What the tick asks of whoever runs the tasks (the window, a test).
class SchedulerActions {
  public:
    virtual ~SchedulerActions() = default;
    // Runs the task now and returns when the run is over. The tick holds the task's run lock.
    virtual void RunTask(TaskKind kind, const std::string& name) = 0;
    // A missed run was moved to `next` (0: no next run), already stored.
    virtual void MovedOn(TaskKind kind, const std::string& name, DateTime next) = 0;
    // Reading or handling the task failed; it is held back from now on.
    virtual void TaskFailed(TaskKind kind, const std::string& name, const std::string& message) = 0;
};

// The scheduler without its timer: the earliest next run (MultiExec) and the tick's walk over
// the due tasks. A task whose handling raised an error is held back, so that one broken task
// does not stop every other scheduled run; it comes back when released (run by hand, saved
// again) or at the next start of the program.
class SchedulerCore {
  public:
    SchedulerCore(SettingsStore& store, const Clock& clock, std::string appDataPath)
        : store_(store), clock_(clock), appDataPath_(std::move(appDataPath)) {}

    // The smallest "NextExec" greater than 0 of all tasks not held back, or 0.
    DateTime EarliestNextExec(SchedulerActions& actions);
    // Whether the tick has anything to look at: `multiExec` is set and has come.
    bool HasCome(DateTime multiExec) const;
    // The backup tasks, then the synchronisation tasks, each in the store's order: a due task
    // runs or is moved on, its "NextExec" read afresh when its turn comes. A task another
    // process is running is left alone; that process stores its next run.
    void Tick(bool fetchTasks, SchedulerActions& actions);

    void Release(TaskKind kind, const std::string& name);
    // Every held task gets another chance: another process may have mended or saved it anew.
    void ReleaseAll() { held_.clear(); }
    bool IsHeld(TaskKind kind, const std::string& name) const;

  private:
    using TaskId = std::pair<TaskKind, std::string>;
    struct TaskIdLess {
        bool operator()(const TaskId& a, const TaskId& b) const;
    };

    void TickTask(TaskKind kind, const std::string& name, bool fetchTasks,
                  SchedulerActions& actions);
    void MoveOn(TaskKind kind, const std::string& name, SchedulerActions& actions);
    void Hold(TaskKind kind, const std::string& name, const std::string& message,
              SchedulerActions& actions);

    SettingsStore& store_;
    const Clock& clock_;
    std::string appDataPath_;
    std::set<TaskId, TaskIdLess> held_;
};

}  // namespace quillav
