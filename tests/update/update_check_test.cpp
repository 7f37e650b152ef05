/*
 * Drives the update-file parser and the version check over literal file texts, always passing
 * "3.001" as the running version. ParseUpdateFile finds the first line that contains the data
 * marker and reads the lines after it, cutting off a fixed-length key from each.
 * EvaluateUpdateFile builds on it: it turns the version and size texts into numbers and picks
 * Newer, NotNewer or Failed, together with the label texts and the checksum the window uses. Files
 * that make the parser throw come out of EvaluateUpdateFile as Failed rather than as an exception.
 */
#include "update/update_check.h"

#include <gtest/gtest.h>

#include "update/update_file.h"
#include "update/update_texts.h"

namespace quillav {
namespace {

// 64 copies of one lowercase hex digit, the shape a checksum line must have to be taken.
const std::string kSum(64, 'a');

TEST(UpdateFile, ReadsTheThreeLinesAfterTheDataMarker) {
    struct Case {
        std::string file;
        UpdateInfo expected;
    };
    // Each expected value is ThisVersion, NetVersion, NetVersionSize and NetChecksum in that
    // order. Among the checksum rows, 64 'G's are no hex and give an empty checksum. 64 'F's
    // followed by a space are lowered and trimmed. In "Groes9 KB" the first five characters are
    // dropped like "Size=", which leaves "9 KB".
    const Case cases[] = {
        {"; Kopf\r\n[data full]\r\nVersion=3.002\r\nSize=5210 KB\r\nSHA256=" + kSum + "\r\n",
         {"3.001", "3.002", "5210 KB", kSum}},
        // The first marker counts; text around it on its line is allowed.
        {"x\n-- [data full] --\nVersion=3.100\nSize=7 KB\n[data full]\nVersion=9.999\n",
         {"3.001", "3.100", "7 KB", ""}},
        // Older files without the checksum line, and checksum lines that are no checksum.
        {"[data full]\nVersion=3.002\nSize=1 KB", {"3.001", "3.002", "1 KB", ""}},
        {"[data full]\nVersion=3.002\nSize=1 KB\nSHA256=abc\n", {"3.001", "3.002", "1 KB", ""}},
        {"[data full]\nVersion=3.002\nSize=1 KB\nSHA256=" + std::string(64, 'G') + "\n",
         {"3.001", "3.002", "1 KB", ""}},
        {"[data full]\nVersion=3.002\nSize=1 KB\nSHA256=" + std::string(64, 'F') + " \n",
         {"3.001", "3.002", "1 KB", std::string(64, 'f')}},
        // Keys are skipped by length, whatever they say; short lines give empty texts.
        {"[data full]\nVERSION:3.002\nGroes9 KB\n", {"3.001", "3.002", "9 KB", ""}},
        {"[data full]\nVersion\n\n", {"3.001", "", "", ""}},
        // The file is Windows-1252.
        {"[data full]\nVersion=3.002\xE4\nSize=1 KB\n", {"3.001", "3.002\xC3\xA4", "1 KB", ""}},
        // Two lines or no marker: nothing read.
        {"[data full]\nVersion=3.002\n", {"3.001", "3.001", "0", ""}},
        {"[data full]\nVersion=3.002\nSize=1 KB\n"
         "\n",
         {"3.001", "3.002", "1 KB", ""}},
        {"a\nb\nc\n", {"3.001", "3.001", "0", ""}},
        {"", {"3.001", "3.001", "0", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Whenever nothing can be read, the running version given here comes back as both
        // ThisVersion and NetVersion, with the size "0".
        const UpdateInfo info = ParseUpdateFile(c.file, "3.001");
        EXPECT_EQ(info.ThisVersion, c.expected.ThisVersion);
        EXPECT_EQ(info.NetVersion, c.expected.NetVersion);
        EXPECT_EQ(info.NetVersionSize, c.expected.NetVersionSize);
        EXPECT_EQ(info.NetChecksum, c.expected.NetChecksum);
    }
}

// In each of these files the marker follows at least one other line, and fewer than three lines
// come after the marker. The parser throws for these instead of returning the defaults.
TEST(UpdateFile, ADataSectionCutShortIsAnError) {
    for (const char* file : {"a\nb\n[data full]\n", "a\n[data full]\nVersion=3.002\n",
                             "a\n[data full]\nVersion=3.002"}) {
        EXPECT_THROW(ParseUpdateFile(file, "3.001"), UpdateFileError) << file;
    }
}

TEST(UpdateCheck, ComparesVersionsAndFailsOnAnythingThatIsNoNumber) {
    struct Case {
        std::string file;
        UpdateOutcome outcome;
        std::int32_t sizeKb;
    };
    // The size loses its " KB" unit and any leading spaces, so "  12 KB" gives 12. A size that is
    // no decimal number, such as "12k", "0x10" or an empty one, fails. So does one too large for
    // 32 bits. A Failed outcome always carries the size 0.
    const Case cases[] = {
        {"[data full]\nVersion=3.002\nSize=5210 KB\n", UpdateOutcome::Newer, 5210},
        {"[data full]\nVersion=4.000\nSize=  12 KB\n", UpdateOutcome::Newer, 12},
        {"[data full]\nVersion=3.001\nSize=5210 KB\n", UpdateOutcome::NotNewer, 5210},
        {"[data full]\nVersion=2.999\nSize=5210 KB\n", UpdateOutcome::NotNewer, 5210},
        // Only the first, third, fourth and fifth characters count.
        {"[data full]\nVersion=3.0019\nSize=1 KB\n", UpdateOutcome::NotNewer, 1},
        {"[data full]\nVersion=3x002\nSize=1 KB\n", UpdateOutcome::Newer, 1},
        // Two lines: no data, so the size "0" has no unit to drop.
        {"[data full]\nVersion=3.002\n", UpdateOutcome::Failed, 0},
        {"x\n[data full]\n", UpdateOutcome::Failed, 0},
        {"x\ny\n[data full]", UpdateOutcome::Failed, 0},
        {"[data full]\nVersion=3.0a2\nSize=1 KB\n", UpdateOutcome::Failed, 0},
        {"[data full]\nVersion=3.02\nSize=1 KB\n", UpdateOutcome::Failed, 0},
        {"[data full]\nVersion=\nSize=1 KB\n", UpdateOutcome::Failed, 0},
        {"[data full]\nVersion=3.002\nSize=12k KB\n", UpdateOutcome::Failed, 0},
        {"[data full]\nVersion=3.002\nSize= KB\n", UpdateOutcome::Failed, 0},
        {"[data full]\nVersion=3.002\nSize=KB\n", UpdateOutcome::Failed, 0},
        {"[data full]\nVersion=3.002\nSize=99999999999 KB\n", UpdateOutcome::Failed, 0},
        {"[data full]\nVersion=3.002\nSize=0x10 KB\n", UpdateOutcome::Failed, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The cases that throw in ParseUpdateFile end here as Failed, so the check itself never
        // needs a try block.
        const UpdateCheck check = EvaluateUpdateFile(c.file, "3.001");
        EXPECT_EQ(check.outcome, c.outcome);
        EXPECT_EQ(check.installerSizeKb, c.sizeKb);
    }
}

TEST(UpdateCheck, LabelTexts) {
    const UpdateCheck newer = EvaluateUpdateFile(
        "[data full]\nVersion=3.002\nSize=5210 KB\nSHA256=" + kSum + "\n", "3.001");
    EXPECT_EQ(newer.currentVersionLabel, "3.001");
    EXPECT_EQ(newer.availableVersionLabel, "3.002");
    EXPECT_EQ(newer.resultText, "Es ist eine neuere Version verfügbar!");
    EXPECT_EQ(newer.installerChecksum, kSum);

    const UpdateCheck same =
        EvaluateUpdateFile("[data full]\nVersion=3.001\nSize=5210 KB\nSHA256=" + kSum, "3.001");
    EXPECT_EQ(same.availableVersionLabel, "3.001");
    EXPECT_EQ(same.resultText, "Derzeit ist keine neuere Version verfügbar!");
    // When the version is not newer, the checksum is dropped even though the file carries one.
    EXPECT_EQ(same.installerChecksum, "") << "nothing to download";

    // An unreadable file and FailedUpdateCheck() must give identical labels, so the window shows
    // one failure state whatever the cause.
    for (const UpdateCheck& failed : {EvaluateUpdateFile("", "3.001"), FailedUpdateCheck()}) {
        EXPECT_EQ(failed.currentVersionLabel, "Fehlgeschlagen.");
        EXPECT_EQ(failed.availableVersionLabel, "Fehlgeschlagen.");
        EXPECT_EQ(failed.resultText, "Die Ermittlung der Version ist fehlgeschlagen.");
    }
    EXPECT_EQ(std::string(kUpdateTextHeaderNewer), "       Neue Version verfügbar!");
}

TEST(UpdateCheck, VersionNumbers) {
    // The digits are taken from positions 1, 3, 4 and 5, so "3.001" gives 3 0 0 1, that is 3001.
    // "9.9999" gives 9999, and its sixth character is ignored.
    EXPECT_EQ(VersionNumber("3.001"), 3001);
    EXPECT_EQ(VersionNumber("0.000"), 0);
    EXPECT_EQ(VersionNumber("9.9999"), 9999);
    // Texts shorter than five characters throw, and so do texts with a non-digit in any of the
    // four counted positions.
    for (const char* bad : {"", "3.01", " .001", "-.001", "a.001"}) {
        EXPECT_THROW(VersionNumber(bad), std::invalid_argument) << bad;
    }
}

}  // namespace
}  // namespace quillav
