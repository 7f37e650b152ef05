#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quillav {

// Keeps stored passwords from being readable at a glance; it is no protection against anyone
// who has the store. The password is converted to Windows-1252, run through a byte cipher with
// a 16-bit running key fed with the cipher bytes, and written in Base64.
//
// These three values are part of the stored format: changing one makes every stored password
// unreadable. An odd multiplier keeps each key step a bijection modulo 65536, so different
// keys never merge and the key never sinks into a short cycle of few values.
inline constexpr std::uint16_t kScrambleKeyStart = 0x9C3E;
inline constexpr std::uint16_t kScrambleKeyMultiplier = 0x4E6D;
inline constexpr std::uint16_t kScrambleKeyAddend = 0x2F59;

// The longest password, in Windows-1252 bytes, whose stored text fits the 255 characters the
// store's readers accept (63 Base64 groups).
inline constexpr std::size_t kMaxStorablePasswordLength = 189;

// A password that cannot be stored unchanged. The message never contains the password.
class PasswordNotStorable : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// UTF-8 password in, stored text out; empty gives empty. Throws PasswordNotStorable when the
// password holds a character outside Windows-1252 or is longer than
// kMaxStorablePasswordLength: such a password is refused rather than silently changed or cut.
std::string ScramblePassword(std::string_view password);

// Stored text in, UTF-8 password out; empty gives empty. Never fails: a damaged stored text
// yields a wrong password, which shows when the login or the archive fails. A character
// outside the Base64 alphabet and "=" counts as 0; a last group cut short is read as if
// padded with "=".
std::string UnscramblePassword(std::string_view stored);

}  // namespace quillav
