/*
 * Decides, for each stored task, whether its stored NextExec is due and what to do with it: run
 * it, or move it on to the schedule's next moment. A task is moved on when its run was missed by 2
 * seconds or more and missed runs are not being caught up. Each task is handled inside its own try
 * block, so an error is reported and puts only that task into held_. Both the earliest-time search
 * and the tick skip held tasks until Release or ReleaseAll. A due task is handled only while the
 * run lock from TryLockTaskRun is obtained; otherwise it is skipped.
 */
#include "scheduling/scheduler_core.h"

#include <cmath>
#include <exception>
#include <optional>

#include "scheduling/next_execution.h"
#include "scheduling/task_run_lock.h"
#include "store/task_store.h"

namespace quillav {
namespace {

constexpr std::int64_t kCatchUpWindowMs = 2000;

std::optional<DateTime> StoredNextExec(SettingsStore& store, TaskKind kind,
                                       const std::string& name) {
    const auto key = store.OpenKey(TaskStore::TaskKeyPath(kind, name));
    // No key, or no NextExec value, gives nullopt, which callers treat as no run. An exception
    // from the read reaches the caller's catch and holds the task.
    if (!key || !key->ValueExists("NextExec")) {
        return std::nullopt;
    }
    return key->ReadDateTime("NextExec");
}

std::vector<std::string> TaskNames(SettingsStore& store, TaskKind kind) {
    const auto parent = store.OpenKey(TaskStore::KindKeyPath(kind));
    return parent ? parent->SubkeyNames() : std::vector<std::string>{};
}

}  // namespace

DueAction DecideDueTask(DateTime now, DateTime nextExec, bool fetchTasks) {
    // !(nextExec > 0) also rejects NaN, for which every comparison is false; 0 and negative values
    // mean no run.
    if (!(nextExec > 0) || now < nextExec) {
        return DueAction::NotDue;
    }
    // Whole seconds, taken from milliseconds so that the double's rounding cannot cost one.
    const std::int64_t late =
        std::llround((now - nextExec) * static_cast<double>(kMillisecondsPerDay));
    return late < kCatchUpWindowMs || fetchTasks ? DueAction::Run : DueAction::MoveOn;
}

bool SchedulerCore::TaskIdLess::operator()(const TaskId& a, const TaskId& b) const {
    if (a.first != b.first) {
        return a.first < b.first;
    }
    // Names compare without regard to case, so two names that differ only in case are the same
    // held entry.
    return CaseInsensitiveLess{}(a.second, b.second);
}

DateTime SchedulerCore::EarliestNextExec(SchedulerActions& actions) {
    DateTime earliest = 0;
    for (TaskKind kind : {TaskKind::Backup, TaskKind::Sync}) {
        for (const std::string& name : TaskNames(store_, kind)) {
            if (IsHeld(kind, name)) {
                continue;
            }
            try {
                const auto next = StoredNextExec(store_, kind, name);
                // Stored values of 0 or less are skipped; the first positive value becomes the
                // starting earliest.
                if (next && *next > 0 && (earliest == 0 || *next < earliest)) {
                    earliest = *next;
                }
            } catch (const std::exception& error) {
                // A task whose NextExec cannot be read is held and left out. A failure to list the
                // task names lies outside this try and still reaches the caller.
                Hold(kind, name, error.what(), actions);
            }
        }
    }
    return earliest;
}

bool SchedulerCore::HasCome(DateTime multiExec) const {
    return multiExec != 0 && !(multiExec > clock_.Now());
}

void SchedulerCore::Tick(bool fetchTasks, SchedulerActions& actions) {
    for (TaskKind kind : {TaskKind::Backup, TaskKind::Sync}) {
        for (const std::string& name : TaskNames(store_, kind)) {
            if (!IsHeld(kind, name)) {
                TickTask(kind, name, fetchTasks, actions);
            }
        }
    }
}

void SchedulerCore::TickTask(TaskKind kind, const std::string& name, bool fetchTasks,
                             SchedulerActions& actions) {
    try {
        const auto next = StoredNextExec(store_, kind, name);
        // A missing NextExec counts as 0, which is never due.
        const DueAction action = DecideDueTask(clock_.Now(), next.value_or(0), fetchTasks);
        if (action == DueAction::NotDue) {
            return;
        }
        // The lock object stays in scope through RunTask or MoveOn; without it, the task is left
        // to the process that holds it.
        const auto lock = TryLockTaskRun(appDataPath_, kind, name);
        if (!lock) {
            return;
        }
        if (action == DueAction::Run) {
            actions.RunTask(kind, name);
        } else {
            MoveOn(kind, name, actions);
        }
    } catch (const std::exception& error) {
        Hold(kind, name, error.what(), actions);
    }
}

void SchedulerCore::MoveOn(TaskKind kind, const std::string& name, SchedulerActions& actions) {
    // When the schedule gives no next moment, 0 is written, so later ticks and EarliestNextExec
    // treat the task as unscheduled.
    const DateTime next = ComputeNextExecution(store_, clock_, name, KindKeyName(kind));
    TaskStore(store_).WriteNextExec(kind, name, next);
    actions.MovedOn(kind, name, next);
}

void SchedulerCore::Hold(TaskKind kind, const std::string& name, const std::string& message,
                         SchedulerActions& actions) {
    // The task is inserted before TaskFailed is called, so it already counts as held while the
    // failure is reported.
    held_.insert({kind, name});
    actions.TaskFailed(kind, name, message);
}

void SchedulerCore::Release(TaskKind kind, const std::string& name) {
    held_.erase({kind, name});
}

bool SchedulerCore::IsHeld(TaskKind kind, const std::string& name) const {
    return held_.count({kind, name}) != 0;
}

}  // namespace quillav
