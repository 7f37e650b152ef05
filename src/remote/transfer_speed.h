#pragma once

#include <string>

namespace quillav {

// The speed label's text for a speed in KB/s (1 KB = 1024 bytes): one decimal in KB/s, MB/s or
// GB/s with the given decimal separator; empty for a speed not above 0 or of a terabyte per
// second and more.
std::string TransferSpeedText(double kilobytesPerSecond, char decimalSeparator);

}  // namespace quillav
