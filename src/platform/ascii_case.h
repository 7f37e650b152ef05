#pragma once

#include <string>
#include <string_view>

namespace quillav {

// Case of the letters A to Z only. Names compare this way wherever the program ignores case:
// other letters (umlauts in any encoding) keep their case, as the stored data expects.
constexpr char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}
constexpr char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

inline std::string AsciiLowered(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
        c = AsciiLower(c);
    }
    return lowered;
}

inline std::string AsciiUppered(std::string_view text) {
    std::string uppered(text);
    for (char& c : uppered) {
        c = AsciiUpper(c);
    }
    return uppered;
}

}  // namespace quillav
