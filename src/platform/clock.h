#pragma once

#include <chrono>
#include <cstdint>

#include "platform/date_time.h"

namespace quillav {

// Where the engine takes the present moment and the millisecond tick from, so that tests can
// set both.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual DateTime Now() const = 0;
    // Milliseconds since an arbitrary start; wraps around like a 32-bit tick count, so compare
    // ticks only by unsigned difference.
    virtual std::uint32_t TickCount() const = 0;
    // Blocks for the given time (a test clock only moves its hands).
    virtual void Sleep(std::chrono::milliseconds duration) const = 0;
};

class SystemClock final : public Clock {
  public:
    DateTime Now() const override;
    std::uint32_t TickCount() const override;
    void Sleep(std::chrono::milliseconds duration) const override;
};

const Clock& DefaultClock();

}  // namespace quillav
