#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

#include "platform/date_time.h"
#include "scheduling/scheduler_core.h"

namespace quillav {

// The scheduler's timer: ticks about once a second while a task has a next run and nothing
// holds the scheduler stopped; each tick runs on the window's thread and never overlaps
// another one.
class Scheduler : public QObject {
    Q_OBJECT
  public:
    Scheduler(SchedulerCore& core, SchedulerActions& actions, std::function<bool()> fetchTasks,
              QObject* parent = nullptr);

    // ArmScheduler: stops the timer, finds MultiExec afresh, and starts the timer when there is
    // one. Called during a tick (a run's end), it only notes MultiExec: the tick arms at its end.
    void Arm();
    void Stop();
    bool Active() const { return timer_.isActive(); }
    DateTime MultiExec() const { return multiExec_; }

    // MyTimer32MultiTimer; public so that a test can tick without waiting.
    void Tick();

  private:
    SchedulerCore& core_;
    SchedulerActions& actions_;
    std::function<bool()> fetchTasks_;
    QTimer timer_;
    DateTime multiExec_ = 0;
    bool ticking_ = false;
};

}  // namespace quillav
