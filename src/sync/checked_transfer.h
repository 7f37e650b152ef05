#pragma once

#include <cstdint>
#include <functional>

namespace quillav {

// How one attempt at moving a file ended.
enum class Arrival {
    Whole,   // the copy has the expected size, or one of the sizes is not known
    Failed,  // the transfer (or the size query after it) raised
    Short,   // the copy's size differs from the expected one
};

// Runs `transfer`, then asks `measure` for the size of the copy it wrote and compares it with
// `expected` (-1: unknown). A data connection that the network closes early but cleanly looks
// like a finished transfer; only the size tells, so a copy must pass this before it replaces
// anything or takes the source's time. `arrived` receives the measured size (-1: unknown).
Arrival TransferChecked(const std::function<void()>& transfer,
                        const std::function<std::int64_t()>& measure, std::int64_t expected,
                        std::int64_t& arrived);

}  // namespace quillav
