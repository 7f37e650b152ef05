/*
 * Tests EventLog, which appends entries to quillav.log in a given folder. An entry is a line of
 * text, an optional second line, and optional time-stamp and rule lines, with dates formatted by a
 * RegionalFormat and times taken from a clock. The fixture uses a fixed clock that tests move with
 * Set, and counts calls of the callback given to EventLog in messageRounds_. The cases cover
 * consecutive entries, appending to an existing file, escaping of control characters, a folder
 * that cannot be written, two writers at once, and file permissions. LogLabels checks label
 * padding.
 */
#include "logging/event_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "logging/log_text.h"
#include "support/fixed_clock.h"
#include "support/temp_dir.h"

namespace quillav {
namespace {

// The 77-character rule lines. The equals line comes before an entry, and the hyphen line comes
// after it.
const std::string kEquals(77, '=');
const std::string kHyphens(77, '-');

std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class EventLogTest : public ::testing::Test {
  protected:
    std::string Folder() const { return dir_.Path().string() + "/"; }
    std::string Log() const { return ReadBytes(dir_ / "quillav.log"); }

    test::TempDir dir_;
    RegionalFormat german_{"de_DE.UTF-8"};
    test::FixedClock clock_{EncodeDateTime({2026, 12, 13}, {14, 7, 31})};
    int messageRounds_ = 0;
    EventLog log_{Folder(), german_, clock_, [this] { ++messageRounds_; }};
};

TEST_F(EventLogTest, StartRunAndEndEntriesFollowEachOtherAsWritten) {
    // The three flags, in order, ask for a hyphen line after the entry, a time line first, and an
    // equals line before it. An empty second text writes no line. Traced: the first call writes
    // all three, the third writes only the time and the closing hyphens, and the last writes none.
    log_.WriteLog("Programmaktion:     Quillaverendorix gestartet",
                  "Versionsinfo:       Home Edition v3.001", true, true, true);
    clock_.Set(EncodeDateTime({2026, 12, 13}, {14, 8, 0}));
    log_.WriteLog("Programmaktion:     Backup-Auftrag gestartet", "Auftragsname:       Webseite",
                  false, true, false);
    log_.WriteLog("Programmaktion:     Backup abgeschlossen", "", true, true, false);
    clock_.Set(EncodeDateTime({2027, 1, 2}, {9, 5, 0}));
    log_.WriteLog("Programmaktion:     Quillaverendorix beendet", "", false, true, false);
    log_.WriteLog("Programmaktion:     ohne Zeitpunkt", "", false, false, false);

    // Lines end in CR LF. Each time stamp is German day.month.year with seconds, taken from the
    // clock when the entry is written.
    EXPECT_EQ(Log(), kEquals +
                         "\r\n"
                         "Zeitpunkt:          13.12.2026 14:07:31\r\n"
                         "Programmaktion:     Quillaverendorix gestartet\r\n"
                         "Versionsinfo:       Home Edition v3.001\r\n" +
                         kHyphens +
                         "\r\n"
                         "Zeitpunkt:          13.12.2026 14:08:00\r\n"
                         "Programmaktion:     Backup-Auftrag gestartet\r\n"
                         "Auftragsname:       Webseite\r\n"
                         "Zeitpunkt:          13.12.2026 14:08:00\r\n"
                         "Programmaktion:     Backup abgeschlossen\r\n" +
                         kHyphens +
                         "\r\n"
                         "Zeitpunkt:          02.01.2027 09:05:00\r\n"
                         "Programmaktion:     Quillaverendorix beendet\r\n"
                         "Programmaktion:     ohne Zeitpunkt\r\n");
    // The callback runs once per WriteLog call, five times here.
    EXPECT_EQ(messageRounds_, 5);
}

TEST_F(EventLogTest, AppendsToWhatEarlierStartsLeft) {
    // The text already in the file stays before the new entry.
    std::ofstream(dir_ / "quillav.log", std::ios::binary) << "Programmaktion:     alt\r\n";
    log_.WriteLog("Programmaktion:     neu", "", false, false, false);
    EXPECT_EQ(Log(), "Programmaktion:     alt\r\nProgrammaktion:     neu\r\n");
}

TEST_F(EventLogTest, ControlCharactersOfAnEntryAreWrittenEscaped) {
    log_.WriteLog(
        "Programmaktion:     Zip-Fehler ermittelt",
        "Originalmeldung:    Datei \"/x\r\nProgrammaktion:     Backup abgeschlossen\x1B\"", false,
        false, false);
    // CR, LF and ESC are written as \r, \n and \x1B, so a value cannot start a line that looks
    // like a new entry.
    EXPECT_EQ(
        Log(),
        "Programmaktion:     Zip-Fehler ermittelt\r\n"
        "Originalmeldung:    Datei \"/x\\r\\nProgrammaktion:     Backup abgeschlossen\\x1B\"\r\n");
}

TEST_F(EventLogTest, AnUnwritableLogCostsTheEntryAndNothingElse) {
    std::ofstream(dir_ / "file") << "x";
    // A folder below a regular file cannot exist, whoever runs the test.
    EventLog blocked(Folder() + "file/", german_, clock_, [this] { ++messageRounds_; });
    blocked.WriteLog("Programmaktion:     verloren", "Grund:              x", true, true, true);
    // The entry is lost, but WriteLog returns normally and still calls the callback once.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "file" / "quillav.log"));
    EXPECT_EQ(messageRounds_, 1);
}

TEST_F(EventLogTest, EntriesOfTwoWritersAtOnceNeverInterleave) {
    constexpr int kEntries = 300;
    // A second EventLog on the same folder, without a callback, writes to the same file as log_.
    EventLog other(Folder(), german_, clock_);
    auto writeMany = [](EventLog& log, const std::string& text) {
        for (int i = 0; i < kEntries; ++i) {
            log.WriteLog("Programmaktion:     " + text, "Auftragsname:       " + text, true, true,
                         true);
        }
    };
    // Texts of 500 letters make every entry long, and any mixing of the two writers shows in the
    // parse below.
    std::thread window(writeMany, std::ref(log_), std::string(500, 'a'));
    std::thread cli(writeMany, std::ref(other), std::string(500, 'b'));
    window.join();
    cli.join();

    const std::string log = Log();
    int entries[2] = {0, 0};
    // Splits the log at each hyphen line. Each piece must be one whole entry whose texts consist
    // of a single repeated letter.
    for (std::size_t at = 0; at < log.size();) {
        const std::string::size_type end = log.find(kHyphens + "\r\n", at);
        ASSERT_NE(end, std::string::npos);
        const std::string entry = log.substr(at, end - at);
        // An entry ends with the letter, then "\r\n", so the character at size-3 is the last
        // letter of the second text.
        const char letter = entry[entry.size() - 3];
        const std::string text(500, letter);
        EXPECT_EQ(entry, kEquals +
                             "\r\nZeitpunkt:          13.12.2026 14:07:31\r\n"
                             "Programmaktion:     " +
                             text + "\r\nAuftragsname:       " + text + "\r\n");
        ++entries[letter == 'a' ? 0 : 1];
        // Skips the 77 hyphens and the CR LF to reach the start of the next entry.
        at = end + kHyphens.size() + 2;
    }
    EXPECT_EQ(entries[0], kEntries);
    EXPECT_EQ(entries[1], kEntries);
}

// The log names hosts, users and paths: only its user may read it, whatever the umask, and a
// log an older version left readable to others is narrowed at the next entry.
TEST_F(EventLogTest, OnlyItsUserMayReadIt) {
    // Reads only the permission bits of the log file.
    const auto mode = [&] {
        struct stat info {};
        ::stat((dir_ / "quillav.log").c_str(), &info);
        return info.st_mode & 0777;
    };
    // With umask 0, a new file keeps every permission bit it is created with, so a 0600 result
    // comes from the log code itself. The old umask is restored afterwards.
    const mode_t umask = ::umask(0);
    log_.WriteLog("Programmaktion:     Quillaverendorix gestartet", "", false, true, false);
    EXPECT_EQ(mode(), 0600u);
    ::chmod((dir_ / "quillav.log").c_str(), 0644);
    // After the file has been widened to 0644, the next entry narrows it back to 0600.
    log_.WriteLog("Programmaktion:     Quillaverendorix beendet", "", false, true, false);
    ::umask(umask);
    EXPECT_EQ(mode(), 0600u);
}

// LogLabel pads to 20 characters and ReportLabel to 19. Padding counts characters, not bytes, so
// "Größe:" gets 13 spaces, like any six-letter label. A label longer than the width comes back
// unchanged.
TEST(LogLabels, PadByCharactersNotBytes) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {LogLabel("Programmaktion:"), "Programmaktion:     "},
        {LogLabel("Grund:"), "Grund:              "},
        {ReportLabel("Größe:"), "Größe:             "},
        {ReportLabel("Nicht gelöscht:"), "Nicht gelöscht:    "},
        {ReportLabel("Heruntergeladen:"), "Heruntergeladen:   "},
        {PadLabel("Zu lang für die Breite:", 5), "Zu lang für die Breite:"},
    };
    for (const auto& [padded, expected] : cases) {
        EXPECT_EQ(padded, expected);
    }
}

}  // namespace
}  // namespace quillav
