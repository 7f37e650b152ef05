#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace quillav::test {

// A clock whose present moment and tick count the test sets.
class FixedClock final : public Clock {
  public:
    explicit FixedClock(DateTime now = 0, std::uint32_t tick = 0) : now_(now), tick_(tick) {}

    DateTime Now() const override { return now_; }
    std::uint32_t TickCount() const override { return tick_; }
    // Moves both hands instead of blocking, and counts the time slept.
    void Sleep(std::chrono::milliseconds duration) const override {
        tick_ += static_cast<std::uint32_t>(duration.count());
        now_ += static_cast<double>(duration.count()) / static_cast<double>(kMillisecondsPerDay);
        slept_ += duration;
    }
    std::chrono::milliseconds Slept() const { return slept_; }

    void Set(DateTime now) { now_ = now; }
    void SetTick(std::uint32_t tick) { tick_ = tick; }
    void AdvanceTick(std::uint32_t ms) { tick_ += ms; }

  private:
    mutable DateTime now_;
    mutable std::uint32_t tick_;
    mutable std::chrono::milliseconds slept_{0};
};

}  // namespace quillav::test
