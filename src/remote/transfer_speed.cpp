#include "remote/transfer_speed.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quillav {
namespace {

constexpr int kSignificantDigits = 15;

// The value (>= 0) in tenths, rounded half away from zero on its 15-digit decimal form, the way
// a "0.0" display pattern rounds: 0.25 gives 3 tenths although 0.25 * 10 is a binary tie.
std::int64_t RoundToTenths(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.*e", kSignificantDigits - 1, value);
    char digits[kSignificantDigits];
    digits[0] = text[0];
    std::memcpy(digits + 1, text + 2, kSignificantDigits - 1);
    const int exponent = std::atoi(std::strchr(text, 'e') + 1);
    const int kept = exponent + 2;  // digits down to the tenths
    if (kept < 0) {
        return 0;
    }
    std::int64_t tenths = 0;
    for (int i = 0; i < kept; ++i) {
        tenths = tenths * 10 + (i < kSignificantDigits ? digits[i] - '0' : 0);
    }
    if (kept < kSignificantDigits && digits[kept] >= '5') {
        ++tenths;
    }
    return tenths;
}

std::string OneDecimal(double value, char decimalSeparator, const char* unit) {
    const std::int64_t tenths = RoundToTenths(value);
    return std::to_string(tenths / 10) + decimalSeparator + std::to_string(tenths % 10) + ' ' +
           unit;
}

}  // namespace

std::string TransferSpeedText(double kilobytesPerSecond, char decimalSeparator) {
    const double speed = kilobytesPerSecond;
    if (!(speed > 0)) {
        return {};
    }
    if (speed < 1024) {
        return OneDecimal(speed, decimalSeparator, "KB/s");
    }
    if (speed < 1048576) {
        return OneDecimal(speed / 1024, decimalSeparator, "MB/s");
    }
    if (speed < 1073741824) {
        return OneDecimal(speed / 1024 / 1024, decimalSeparator, "GB/s");
    }
    return {};
}

}  // namespace quillav
