/*
 * Tests ScramblePassword and UnscramblePassword. A UTF-8 password becomes Windows-1252 bytes,
 * which are mixed with a running key and written in the base64 alphabet with "=" padding, four
 * characters per three bytes. kMaxStorablePasswordLength limits the length counted in those bytes.
 * PasswordNotStorable rejects what cannot be stored whole, and its message does not quote the
 * password. Damaged stored texts are checked to unscramble into text that converts back.
 */
#include "store/password_scrambler.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/windows1252.h"

namespace quillav {
namespace {

// The only characters a stored text may contain.
constexpr std::string_view kStoredAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";

std::string Repeat(std::string_view piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

TEST(PasswordScrambler, EmptyStaysEmpty) {
    EXPECT_EQ(ScramblePassword(""), "");
    EXPECT_EQ(UnscramblePassword(""), "");
}

TEST(PasswordScrambler, PadsTheLastGroup) {
    struct Case {
        std::string password;
        std::size_t storedLength;
        std::string_view padding;
    };
    // Three bytes give four characters; one byte left over pads with "==" and two pad with "=".
    // "ä€" is two Windows-1252 bytes, so it pads like "ab".
    for (const Case& c : {Case{"a", 4, "=="}, Case{"ab", 4, "="}, Case{"abc", 4, ""},
                          Case{"abcd", 8, "=="}, Case{"ä€", 4, "="}}) {
        SCOPED_TRACE(c.password);
        const std::string stored = ScramblePassword(c.password);
        ASSERT_EQ(stored.size(), c.storedLength);
        const std::size_t padStart = stored.find_first_of('=');
        EXPECT_EQ(padStart == std::string::npos ? "" : stored.substr(padStart), c.padding);
    }
}

// The stored texts of existing stores depend on the key constants; these must never change.
TEST(PasswordScrambler, KeepsTheStoredFormat) {
    EXPECT_EQ(ScramblePassword("A"), "3Q==");
    EXPECT_EQ(ScramblePassword("Grüße"), "28KioUQ=");
    EXPECT_EQ(ScramblePassword("Geheim€123"), "29VYLMErd+x0iA==");
    EXPECT_EQ(UnscramblePassword("29VYLMErd+x0iA=="), "Geheim€123");
}

TEST(PasswordScrambler, EveryStorableLengthRoundTrips) {
    std::set<unsigned char> bytesSeen;
    // (i * 73 + length * 31) % 256 gives each length other bytes; length 2, for example, gives 62
    // and 135. Together, all lengths must cover every one of the 256 byte values, which the last
    // check confirms.
    for (std::size_t length = 0; length <= kMaxStorablePasswordLength; ++length) {
        std::string plain;
        for (std::size_t i = 0; i < length; ++i) {
            plain.push_back(static_cast<char>((i * 73 + length * 31) % 256));
            bytesSeen.insert(static_cast<unsigned char>(plain.back()));
        }
        SCOPED_TRACE(length);
        // The bytes are read as Windows-1252 and turned into UTF-8, the form ScramblePassword
        // takes.
        const std::string password = Windows1252ToUtf8(plain);
        const std::string stored = ScramblePassword(password);
        // For example, length 4 gives (4 + 2) / 3 * 4 = 8.
        EXPECT_EQ(stored.size(), (length + 2) / 3 * 4);
        EXPECT_EQ(stored.find_first_not_of(kStoredAlphabet), std::string::npos);
        EXPECT_EQ(UnscramblePassword(stored), password);
    }
    EXPECT_EQ(bytesSeen.size(), 256U);
}

TEST(PasswordScrambler, RoundTripsWords) {
    for (const std::string password : {"Grüße aus Köln", "€uro€", "x", "pass word!", "\t\"'\\"}) {
        EXPECT_EQ(UnscramblePassword(ScramblePassword(password)), password) << password;
    }
}

TEST(PasswordScrambler, IsDeterministicAndChainsTheKey) {
    // The same input gives the same output, so no random part is added.
    EXPECT_EQ(ScramblePassword("Geheim"), ScramblePassword("Geheim"));
    EXPECT_NE(ScramblePassword("Geheim"), ScramblePassword("geheim"));
    // The running key hides repeated characters.
    const std::string stored = ScramblePassword("aaaaaa");
    EXPECT_NE(stored.substr(0, 4), stored.substr(4, 4));
}

TEST(PasswordScrambler, CountsLengthInWindows1252Bytes) {
    const std::string longest = Repeat("€", kMaxStorablePasswordLength);
    const std::string stored = ScramblePassword(longest);
    // 189 "€" signs are 567 UTF-8 bytes but only 189 Windows-1252 bytes; 63 groups of four
    // characters give 252.
    EXPECT_EQ(stored.size(), 252U);
    EXPECT_EQ(UnscramblePassword(stored), longest);
    EXPECT_NO_THROW(ScramblePassword(Repeat("a", kMaxStorablePasswordLength)));
}

TEST(PasswordScrambler, RefusesWhatCannotBeStoredWhole) {
    struct Case {
        std::string password;
        std::string_view messagePart;
    };
    // Cases: one byte over the limit, once in ASCII and once in "ä", whose message names the
    // limit. "ł" and U+1F511 have no Windows-1252 byte, and a lone "\xC3" is cut-off UTF-8.
    for (const Case& c :
         {Case{Repeat("a", kMaxStorablePasswordLength + 1), "zu lang"},
          Case{Repeat("ä", kMaxStorablePasswordLength + 1), "höchstens 189"},
          Case{"Geheimł", "nicht gespeichert"}, Case{"Geheim\U0001F511", "nicht gespeichert"},
          Case{"Geheim\xC3", "nicht gespeichert"}}) {
        try {
            ScramblePassword(c.password);
            ADD_FAILURE() << "accepted a password of " << c.password.size() << " bytes";
        } catch (const PasswordNotStorable& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(c.messagePart), std::string::npos) << message;
            // The message must not quote the password, neither "Geheim" nor a run of "a".
            EXPECT_EQ(message.find("Geheim"), std::string::npos) << message;
            EXPECT_EQ(message.find("aaaa"), std::string::npos) << message;
        }
    }
}

TEST(PasswordScrambler, ReadsShortLastGroupAsPadded) {
    const std::string stored = ScramblePassword("abcd");  // 8 characters ending in "=="
    // Six characters, with the "==" cut off, still read as "abcd".
    EXPECT_EQ(UnscramblePassword(stored.substr(0, 6)), "abcd");
    EXPECT_EQ(UnscramblePassword(ScramblePassword("ab").substr(0, 3)), "ab");
}

TEST(PasswordScrambler, CountsForeignCharactersAsZero) {
    // Any character outside the alphabet counts like 'A', the zero value; the two UTF-8 bytes of
    // "ü" count as two such characters.
    EXPECT_EQ(UnscramblePassword("3!=="), UnscramblePassword("3A=="));
    EXPECT_EQ(UnscramblePassword("!\xC3\xBC"
                                 "A"),
              UnscramblePassword("AAAA"));
}

TEST(PasswordScrambler, SurvivesDamagedStoredTexts) {
    for (const std::string& stored :
         {std::string("A"), std::string("AB"), std::string("ABCDE"), std::string("===="),
          std::string("=A=B"), std::string("!!!!!!!"), std::string("\0\xFF\x80 ", 4),
          Repeat("Zz9+/=~", 300)}) {
        // Each damaged text must decode without throwing, and "====" gives the empty text.
        const std::string password = UnscramblePassword(stored);
        // Whatever comes out is a clean UTF-8 text that can be stored again.
        EXPECT_TRUE(Utf8ToWindows1252(password).has_value());
    }
    EXPECT_EQ(UnscramblePassword("===="), "");
}

}  // namespace
}  // namespace quillav
