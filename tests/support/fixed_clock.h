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

    void Set(DateTime now) { now_ = now; }
    void SetTick(std::uint32_t tick) { tick_ = tick; }
    void AdvanceTick(std::uint32_t ms) { tick_ += ms; }

  private:
    DateTime now_;
    std::uint32_t tick_;
};

}  // namespace quillav::test
