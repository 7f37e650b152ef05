/*
 * SystemClock takes local time from system_clock, ticks from steady_clock cut to 32 bits, and
 * sleeps the calling thread. DefaultClock hands out one shared instance.
 */
#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace quillav {

DateTime SystemClock::Now() const {
    return LocalDateTimeFromSystemTime(std::chrono::system_clock::now());
}

std::uint32_t SystemClock::TickCount() const {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    // Keeping only the low 32 bits makes the tick wrap after 2^32 ms, about 49.7 days.
    return static_cast<std::uint32_t>(ms);
}

void SystemClock::Sleep(std::chrono::milliseconds duration) const {
    std::this_thread::sleep_for(duration);
}

const Clock& DefaultClock() {
    static const SystemClock clock;
    return clock;
}

}  // namespace quillav
