/*
 * Turns a password into stored text and back. On the way in it converts to Windows-1252, runs the
 * running-key byte cipher and encodes in Base64; on the way out it reverses these steps. Both
 * directions walk the same key sequence, so scrambling and then unscrambling returns the input.
 * Decoding never fails; unreadable input just yields other bytes.
 */
#include "store/password_scrambler.h"

#include <algorithm>
#include <array>

#include "platform/secret_text.h"
#include "platform/windows1252.h"

namespace quillav {
namespace {

// The Base64 alphabet followed by the padding character, whose index is 64.
constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
constexpr char kPad = '=';
constexpr unsigned kPadIndex = 64;

enum class Direction { Scramble, Unscramble };

// The key is always fed with the cipher byte: the output when scrambling, the input when
// unscrambling, so both directions walk the same key sequence.
std::string RunCipher(std::string_view in, Direction direction) {
    std::string out;
    out.reserve(in.size());
    std::uint16_t key = kScrambleKeyStart;
    for (const char c : in) {
        const auto inByte = static_cast<unsigned char>(c);
        // Only the key's high byte touches the data; the update below works in int, and the cast
        // keeps the key modulo 65536.
        const auto outByte = static_cast<unsigned char>(inByte ^ (key >> 8));
        const unsigned cipherByte = direction == Direction::Scramble ? outByte : inByte;
        key = static_cast<std::uint16_t>((key + cipherByte) * kScrambleKeyMultiplier +
                                         kScrambleKeyAddend);
        out.push_back(static_cast<char>(outByte));
    }
    return out;
}

std::string EncodeBase64(std::string_view bytes) {
    std::string text;
    // Reserves four characters for each started group of three bytes; for example, 4 bytes reserve
    // 8.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t start = 0; start < bytes.size(); start += 3) {
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - start);
        auto byteAt = [&](std::size_t i) -> unsigned {
            return i < count ? static_cast<unsigned char>(bytes[start + i]) : 0U;
        };
        const unsigned b0 = byteAt(0);
        const unsigned b1 = byteAt(1);
        const unsigned b2 = byteAt(2);
        text.push_back(kAlphabet[b0 >> 2]);
        text.push_back(kAlphabet[((b0 & 3) << 4) | (b1 >> 4)]);
        // A short last group is padded: one byte gives two characters and "==", two bytes give
        // three characters and "=".
        text.push_back(count > 1 ? kAlphabet[((b1 & 15) << 2) | (b2 >> 6)] : kPad);
        text.push_back(count > 2 ? kAlphabet[b2 & 63] : kPad);
    }
    return text;
}

unsigned IndexOf(char c) {
    const auto pos = kAlphabet.find(c);
    // Unknown characters read as 0, and "=" reads as 64, the padding index.
    return pos == std::string_view::npos ? 0U : static_cast<unsigned>(pos);
}

std::string DecodeBase64(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3 + 3);
    for (std::size_t start = 0; start < text.size(); start += 4) {
        std::array<unsigned, 4> x{};
        int padCount = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            // Characters missing from a short last group count as padding.
            x[i] = start + i < text.size() ? IndexOf(text[start + i]) : kPadIndex;
            padCount += x[i] == kPadIndex ? 1 : 0;
        }
        const std::array<unsigned, 3> group = {
            (x[0] << 2) | ((x[1] >> 4) & 3),
            (x[1] << 4) | ((x[2] >> 2) & 15),
            (x[2] << 6) | (x[3] & 63),
        };
        // Each padding mark drops one byte: indices 16, 16, 64, 64 give the single byte 65, and
        // four marks give none. The mask drops the bits shifted above eight.
        for (int i = 0; i < 3 - padCount; ++i) {
            bytes.push_back(static_cast<char>(group[static_cast<std::size_t>(i)] & 0xFF));
        }
    }
    return bytes;
}

}  // namespace

std::string ScramblePassword(std::string_view password) {
    auto plain = Utf8ToWindows1252(password);
    if (!plain) {
        throw PasswordNotStorable(
            "Das Passwort enthält Zeichen, die nicht gespeichert werden können.");
    }
    const WipedAtEnd wipe{&*plain};
    // Checked after conversion because the limit counts Windows-1252 bytes: "é" takes two UTF-8
    // bytes but one here. 189 bytes make 63 groups, or 252 characters; 190 bytes would need 64
    // groups, or 256.
    if (plain->size() > kMaxStorablePasswordLength) {
        throw PasswordNotStorable("Das Passwort ist zu lang. Es darf höchstens " +
                                  std::to_string(kMaxStorablePasswordLength) +
                                  " Zeichen lang sein.");
    }
    return EncodeBase64(RunCipher(*plain, Direction::Scramble));
}

std::string UnscramblePassword(std::string_view stored) {
    std::string plain = RunCipher(DecodeBase64(stored), Direction::Unscramble);
    const WipedAtEnd wipe{&plain};
    return Windows1252ToUtf8(plain);
}

}  // namespace quillav
