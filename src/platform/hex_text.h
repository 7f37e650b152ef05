#pragma once

#include <span>
#include <string>

namespace quillav {

// Bytes as lower-case hex, two digits each (digests, salts).
inline std::string LowerHex(std::span<const unsigned char> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * bytes.size());
    for (const unsigned char byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

}  // namespace quillav
