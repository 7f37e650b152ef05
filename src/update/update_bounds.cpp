/*
 * Derives the most bytes an installer may have from its announced size in kilobytes.
 */
#include "update/update_bounds.h"

namespace quillav {

std::uint64_t InstallerByteLimit(std::int32_t sizeKb) {
    if (sizeKb <= 0) {
        return kInstallerLimitWithoutSize;
    }
    const std::uint64_t announced = static_cast<std::uint64_t>(sizeKb) * 1024;
    // Example: 5210 KB gives 5,335,040 + 533,504 = 5,868,544 bytes. Division by 10 rounds down.
    return announced + announced / 10;
}

}  // namespace quillav
