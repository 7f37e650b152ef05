/*
 * Drives SchedulerCore from a Qt timer that fires about once a second. Arm asks the core for the
 * earliest stored next run, and the timer runs only while one exists. Each tick waits until that
 * moment has come, stops the timer, lets the core walk the tasks, and then arms again. The
 * ticking_ flag is shared between Arm and Tick so that a tick never starts while another is still
 * running.
 */
#include "scheduling/gui/scheduler.h"

#include <exception>

namespace quillav {
namespace {

constexpr int kTickMs = 1000;

}  // namespace

Scheduler::Scheduler(SchedulerCore& core, SchedulerActions& actions,
                     std::function<bool()> fetchTasks, QObject* parent)
    : QObject(parent), core_(core), actions_(actions), fetchTasks_(std::move(fetchTasks)) {
    timer_.setInterval(kTickMs);
    timer_.setTimerType(Qt::CoarseTimer);
    connect(&timer_, &QTimer::timeout, this, &Scheduler::Tick);
}

void Scheduler::Arm() {
    timer_.stop();
    multiExec_ = 0;
    try {
        multiExec_ = core_.EarliestNextExec(actions_);
    } catch (const std::exception& error) {
        actions_.TaskFailed(TaskKind::Backup, {}, error.what());  // the store itself failed
    }
    if (multiExec_ != 0 && !ticking_) {
        timer_.start();
    }
}

void Scheduler::Stop() {
    timer_.stop();
}

void Scheduler::Tick() {
    if (ticking_) {
        return;
    }
    // With no next run there is nothing to wait for, so the timer stays off until Arm finds one.
    if (multiExec_ == 0) {
        timer_.stop();
        return;
    }
    if (!core_.HasCome(multiExec_)) {
        return;
    }
    // The timer is stopped before the walk, so no further timeouts are queued while tasks run.
    timer_.stop();
    ticking_ = true;
    try {
        core_.Tick(fetchTasks_(), actions_);
    } catch (const std::exception& error) {
        actions_.TaskFailed(TaskKind::Backup, {}, error.what());
    }
    ticking_ = false;
    Arm();
}

}  // namespace quillav
