/*
 * Runs one transfer, measures the copy it wrote and classes the attempt by comparing sizes.
 */
#include "sync/checked_transfer.h"

#include <exception>

namespace quillav {

Arrival TransferChecked(const std::function<void()>& transfer,
                        const std::function<std::int64_t()>& measure, std::int64_t expected,
                        std::int64_t& arrived) {
    // Set before the calls, so a throwing transfer or measure leaves -1 (unknown).
    arrived = -1;
    try {
        transfer();
        arrived = measure();
    } catch (const std::exception&) {
        return Arrival::Failed;
    }
    return expected >= 0 && arrived >= 0 && arrived != expected ? Arrival::Short : Arrival::Whole;
}

}  // namespace quillav
