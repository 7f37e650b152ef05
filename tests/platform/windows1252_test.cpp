/*
 * Checks the Windows-1252 codec in both directions: fixed pairs of UTF-8 text and code-page bytes,
 * a round trip of all 256 byte values, and UTF-8 input that gives nullopt, either because a
 * character has no byte in the code page or because the input is not valid UTF-8.
 */
#include "platform/windows1252.h"

#include <gtest/gtest.h>

#include <string>

namespace quillav {
namespace {

// Builds the byte values 0 to 255 in order, NUL included.
std::string AllBytes() {
    std::string bytes;
    for (int value = 0; value < 256; ++value) {
        bytes.push_back(static_cast<char>(value));
    }
    return bytes;
}

// Uses each case's name field as the gtest parameter name, so each name must be unique and use
// only letters, digits and underscores.
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& caseInfo) {
    return caseInfo.param.name;
}

struct CodecCase {
    const char* name;
    std::string utf8;
    std::string bytes;
};

class Windows1252Mapping : public testing::TestWithParam<CodecCase> {};

TEST_P(Windows1252Mapping, ConvertsBothWays) {
    const CodecCase& c = GetParam();
    EXPECT_EQ(Utf8ToWindows1252(c.utf8), c.bytes);
    EXPECT_EQ(Windows1252ToUtf8(c.bytes), c.utf8);
}

// The five bytes with no assigned character decode to the C1 code point of the same value and
// encode back, so no byte is lost; NUL passes through like any other character.
INSTANTIATE_TEST_SUITE_P(
    Windows1252, Windows1252Mapping,
    testing::Values(CodecCase{"Empty", "", ""}, CodecCase{"Ascii", "Abc 1~", "Abc 1~"},
                    CodecCase{"Nul", std::string(1, '\0'), std::string(1, '\0')},
                    CodecCase{"Umlauts", "äöüÄÖÜß", "\xE4\xF6\xFC\xC4\xD6\xDC\xDF"},
                    CodecCase{"Euro", "€", "\x80"},
                    CodecCase{"HighControlRange", "‚ƒ„…†‡ˆ‰Š‹Œ",
                              "\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C"},
                    CodecCase{"HighControlRangeEnd", "Ž‘’“”•–—˜™š›œžŸ",
                              "\x8E\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9E\x9F"},
                    CodecCase{"UndefinedBytesAsC1", "\u0081\u008D\u008F\u0090\u009D",
                              "\x81\x8D\x8F\x90\x9D"},
                    CodecCase{"LatinOneEdges", "\u00A0ÿ", "\xA0\xFF"}),
    CaseName<CodecCase>);

// Decoding all 256 bytes and encoding them back must restore them; the doubled string checks that
// text ending in the last byte value joins cleanly with text starting at byte 0.
TEST(Windows1252, EveryByteSequenceRoundTrips) {
    const std::string bytes = AllBytes();
    const std::string utf8 = Windows1252ToUtf8(bytes);
    EXPECT_EQ(Utf8ToWindows1252(utf8), bytes);
    EXPECT_EQ(Utf8ToWindows1252(utf8 + utf8), bytes + bytes);
}

struct RefusedCase {
    const char* name;
    std::string utf8;
};

class Windows1252Refuses : public testing::TestWithParam<RefusedCase> {};

TEST_P(Windows1252Refuses, GivesNothing) {
    EXPECT_EQ(Utf8ToWindows1252(GetParam().utf8), std::nullopt);
}

// One unrepresentable character refuses the whole string: "abcł" gives nullopt, not "abc" or a
// substitute.
INSTANTIATE_TEST_SUITE_P(
    Unrepresentable, Windows1252Refuses,
    testing::Values(RefusedCase{"PolishL", "abcł"}, RefusedCase{"Emoji", "pw\U0001F600"},
                    RefusedCase{"Cyrillic", "Ж"},
                    // C1 controls other than the five undefined bytes have a byte of their own
                    // in Windows-1252 only as printable characters.
                    RefusedCase{"C1Control80", "\u0080"}, RefusedCase{"C1Control9F", "\u009F"}),
    CaseName<RefusedCase>);

// The literal in CutOffBeforeAscii is split in two because a hex escape takes every following hex
// digit, so "\xC3A" would be read as one escape instead of the byte C3 followed by 'A'.
INSTANTIATE_TEST_SUITE_P(InvalidUtf8, Windows1252Refuses,
                         testing::Values(RefusedCase{"LoneContinuation", "a\x80"},
                                         RefusedCase{"CutOff", "a\xC3"},
                                         RefusedCase{"CutOffBeforeAscii",
                                                     "\xC3"
                                                     "A"},
                                         RefusedCase{"OverlongSlash", "\xC0\xAF"},
                                         RefusedCase{"OverlongThreeBytes", "\xE0\x81\xA4"},
                                         RefusedCase{"Surrogate", "\xED\xA0\x80"},
                                         RefusedCase{"BeyondUnicode", "\xF4\x90\x80\x80"},
                                         RefusedCase{"ByteFF", "\xFF"}),
                         CaseName<RefusedCase>);

}  // namespace
}  // namespace quillav
