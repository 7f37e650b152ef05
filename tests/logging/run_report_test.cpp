/*
 * Checks the run-report helpers: the report file name built from a task name and start time, the
 * fixed-width banner, writing lines with CRLF endings and a UTF-8 mark, escaping control
 * characters taken from outside text, and the megabyte text for archive sizes. The local helpers
 * ReadBytes and CountCharacters let the tests compare raw file bytes and visible line widths.
 */
#include "logging/run_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "logging/log_text.h"
#include "support/temp_dir.h"

namespace quillav {
namespace {

// Binary mode returns CRLF line ends and the three-byte mark exactly as written; a missing file
// yields an empty string.
std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Counts UTF-8 code points by skipping continuation bytes, whose top two bits are 10. For example,
// "ä" is two bytes but counts once, so banner widths are measured in characters, not bytes.
std::size_t CountCharacters(const std::string& utf8) {
    std::size_t count = 0;
    for (const char byte : utf8) {
        count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80 ? 1 : 0;
    }
    return count;
}

// Only the minute of the start is kept, with no rounding: 14:07:59 gives "14-07", not "14-08".
// Without the per-task flag every task gets the same shared name. Blanks in the task name stay as
// they are.
TEST(ReportFileName, IsTheSharedReportOrTheTasksOwnOfTheStartMinute) {
    const DateTime start = EncodeDateTime({2024, 3, 5}, {14, 7, 59});
    EXPECT_EQ(ReportFileName("Webseite", start, false), "report.txt");
    EXPECT_EQ(ReportFileName("Webseite", start, true), "Webseite 05-03-2024 14-07.txt");
    EXPECT_EQ(ReportFileName("a b", EncodeDateTime({2026, 12, 31}, {0, 0}), true),
              "a b 31-12-2026 00-00.txt");
}

TEST(BannerLines, AreFiftyCharactersWideForAFiveCharacterVersion) {
    // Version {3,0,0,1} is shown as "v3.001": the first part, a dot, then the remaining three
    // parts run together.
    const std::vector<std::string> banner = BannerLines({3, 0, 0, 1});
    ASSERT_EQ(banner.size(), 9u);
    EXPECT_EQ(banner[2], "*   KELTRA SOFTWARE - QUILLAVERENDORIX BERICHT   *");
    EXPECT_EQ(banner[4], "*      Dieser Bericht enthält Informationen      *");
    EXPECT_EQ(banner[7], "*                                         v3.001 *");
    for (const std::string& line : banner) {
        EXPECT_EQ(CountCharacters(line), 50u) << line;
    }
    // Other versions are neither padded nor cut.
    EXPECT_EQ(BannerLines({10, 2, 3, 4})[7], "*                                         v10.234 *");
}

// The steps run in order on one file, and each expected content builds on the step before it.
TEST(WriteLinesToFile, WritesTheMarkOnlyWhenItCreatesTheFile) {
    test::TempDir dir;
    const std::string file = (dir / "r.txt").string();
    // The UTF-8 byte-order mark.
    const std::string bom = "\xEF\xBB\xBF";
    struct Step {
        std::vector<std::string> lines;
        bool append;
        std::string expected;
    };
    const std::vector<Step> steps{
        {{"eins", ""}, true, bom + "eins\r\n\r\n"},  // appending to nothing creates
        {{"zwei"}, true, bom + "eins\r\n\r\nzwei\r\n"},
        {{"neu", "Größe:"}, false, bom + "neu\r\nGröße:\r\n"},  // replaces
        {{}, true, bom + "neu\r\nGröße:\r\n"},
    };
    // Each line is written followed by CRLF, and an empty line gives a bare CRLF. The mark appears
    // only when a call creates or replaces the file, so appending "zwei" adds none, and an empty
    // append leaves the bytes unchanged.
    for (const Step& step : steps) {
        EXPECT_TRUE(WriteLinesToFile(file, step.lines, step.append));
        EXPECT_EQ(ReadBytes(file), step.expected);
    }
}

// A remote name is outside input: a line break in it must not start a forged report line, an
// escape sequence must not reach the terminal that shows the report.
TEST(WriteLinesToFile, WritesControlCharactersEscapedNeverRaw) {
    test::TempDir dir;
    const std::string file = (dir / "r.txt").string();
    // The CR and LF inside this line are written as backslash-r and backslash-n, and ESC as \x1B.
    // Only the CRLF after each line stays raw, so the file still holds exactly two lines.
    const std::string forged = "Gesichert:         /a\r\nAbbruch:           gefälscht\x1B[2J";
    ASSERT_TRUE(WriteLinesToFile(file, {forged, "Größe:"}, false));
    EXPECT_EQ(ReadBytes(file),
              "\xEF\xBB\xBFGesichert:         /a\\r\\nAbbruch:           gefälscht\\x1B[2J\r\n"
              "Größe:\r\n");
}

TEST(EscapeControlCharacters, WritesOutC0DelAndC1AndKeepsTheRest) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"a\rb\nc\td", "a\\rb\\nc\\td"},
        {std::string("n\0l", 3), "n\\x00l"},
        {"\x1B[31mrot\x7F", "\\x1B[31mrot\\x7F"},
        {"csi\xC2\x9B"
         "2J nel\xC2\x85",
         "csi\\u009B2J nel\\u0085"},                 // C1 in UTF-8
        {"Größe \xC2\xA0ß €", "Größe \xC2\xA0ß €"},  // no-break space stays
        {"C:\\Pfad\\r", "C:\\Pfad\\r"},              // a backslash stays as it is
        {"", ""},
    };
    for (const auto& [raw, shown] : cases) {
        EXPECT_EQ(EscapeControlCharacters(raw), shown) << shown;
    }
}

TEST(WriteLinesToFile, AFileThatCannotBeCreatedGivesFalse) {
    test::TempDir dir;
    // A regular file named "file" takes the place of the folder, so the report path below it
    // cannot be opened in either mode.
    std::ofstream(dir / "file") << "x";
    for (const bool append : {false, true}) {
        EXPECT_FALSE(WriteLinesToFile((dir / "file" / "report.txt").string(), {"a"}, append));
    }
}

TEST(ArchiveSizeText, IsMegabytesWithGroupsAndTwoDecimals) {
    const RegionalFormat german("de_DE.UTF-8");
    const RegionalFormat plain("C");
    constexpr std::int64_t kMegabyte = 1024 * 1024;
    // Bytes are divided by 1024*1024 and rounded half up to two decimals. For example,
    // 5242/1048576 ≈ 0.004999 gives 0,00; 5243 ≈ 0.0050001 gives 0,01; 1288490189 ≈ 1228.8000002
    // gives 1228,80. The German format groups thousands with dots and uses a decimal comma, while
    // "C" has neither grouping nor comma.
    const std::vector<std::tuple<std::int64_t, std::string, std::string>> cases{
        {0, "0,00 MB", "0.00 MB"},
        {5242, "0,00 MB", "0.00 MB"},
        {5243, "0,01 MB", "0.01 MB"},  // 0.005 MB and a little: rounded up
        {kMegabyte - 1, "1,00 MB", "1.00 MB"},
        {999 * kMegabyte, "999,00 MB", "999.00 MB"},
        {1288490189, "1.228,80 MB", "1228.80 MB"},
        {1234567 * kMegabyte + kMegabyte / 2, "1.234.567,50 MB", "1234567.50 MB"},
    };
    for (const auto& [bytes, inGerman, inC] : cases) {
        EXPECT_EQ(ArchiveSizeText(bytes, german), inGerman) << bytes;
        EXPECT_EQ(ArchiveSizeText(bytes, plain), inC) << bytes;
    }
}

}  // namespace
}  // namespace quillav
