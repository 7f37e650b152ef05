#pragma once

#include <chrono>
#include <cstdint>

namespace quillav {

// Whatever the web server sends has a bound, so that a broken or hostile server can neither fill
// the memory or the disk nor hold the check for ever.

// A larger update file is not read: the check ends with its failure texts.
inline constexpr std::int64_t kUpdateFileLimit = 64 * 1024;
// The whole check, from the request to the last byte.
inline constexpr std::chrono::seconds kUpdateCheckDeadline{60};
// The bound of an installer whose update file announces no size.
inline constexpr std::uint64_t kInstallerLimitWithoutSize = std::uint64_t{1} << 30;

// The most bytes an installer announced with `sizeKb` kilobytes may have: the announced size
// plus a tenth.
std::uint64_t InstallerByteLimit(std::int32_t sizeKb);

}  // namespace quillav
