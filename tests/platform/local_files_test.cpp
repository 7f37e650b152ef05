/*
 * Checks the local-file helpers: the size query gives a regular file's byte count and -1 for
 * anything else, the time queries throw filesystem_error on a missing file, and a modification
 * time set as Berlin local time lands on the matching UTC instant and reads back unchanged. The
 * parameterized cases sit on both sides of each daylight-saving change, and a separate test covers
 * the hour that March skips.
 */
#include "platform/local_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace quillav {
namespace {

using namespace std::chrono;

// Binary mode keeps the bytes unchanged, and the unnamed stream closes at the end of the
// statement, so the file is complete before anything measures or stats it.
void WriteFile(const std::filesystem::path& file, const std::string& content) {
    std::ofstream(file, std::ios::binary) << content;
}

TEST(LocalFiles, SizeOfARegularFileElseMinusOne) {
    test::TempDir dir;
    WriteFile(dir / "five.txt", "12345");
    WriteFile(dir / "empty.txt", "");
    std::filesystem::create_directory(dir / "folder");
    EXPECT_EQ(GetLocalFileSize(dir / "five.txt"), 5);
    EXPECT_EQ(GetLocalFileSize(dir / "empty.txt"), 0);
    EXPECT_EQ(GetLocalFileSize(dir / "missing.txt"), -1);
    EXPECT_EQ(GetLocalFileSize(dir / "folder"), -1);
}

TEST(LocalFiles, MissingFileTimesThrow) {
    test::TempDir dir;
    EXPECT_THROW(GetLocalFileModTime(dir / "missing.txt"), std::filesystem::filesystem_error);
    EXPECT_THROW(SetLocalFileModTime(dir / "missing.txt", EncodeDate(2026, 1, 1)),
                 std::filesystem::filesystem_error);
}

// Modification times in a zone with daylight-saving time: a time set is read back unchanged,
// whichever side of a change it lies on and whatever offset is in force today.
struct ModTimeCase {
    const char* what;
    CivilDate localDate;
    CivilTime localTime;
    sys_days utcDay;
    milliseconds utcTimeOfDay;
};

class BerlinModTime : public ::testing::TestWithParam<ModTimeCase> {
  protected:
    // Declared before dir_, so TZ is already set when each case's file is created; local times
    // then follow Berlin's rules, UTC+1 in winter and UTC+2 in summer, whatever zone the machine
    // uses.
    test::ScopedEnv zone_{"TZ", "Europe/Berlin"};
    test::TempDir dir_;
};

TEST_P(BerlinModTime, ReadsBackTheLocalTimeSetAtTheRightInstant) {
    const ModTimeCase& c = GetParam();
    const std::filesystem::path file = dir_ / "file.txt";
    WriteFile(file, "x");
    const DateTime local = EncodeDateTime(c.localDate, c.localTime);

    SetLocalFileModTime(file, local);

    EXPECT_EQ(GetLocalFileModTime(file), local) << c.what;
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    const SystemTime expected = SystemTime{c.utcDay} + c.utcTimeOfDay;
    EXPECT_EQ(info.st_mtime, system_clock::to_time_t(expected)) << c.what;
    // Milliseconds must survive as nanoseconds: the December case's 250 ms must read 250000000
    // here, so a conversion that rounds to whole seconds fails.
    EXPECT_EQ(info.st_mtim.tv_nsec, c.localTime.millisecond * 1'000'000L) << c.what;
    EXPECT_EQ(DateTimeToUtcFileTime(local), expected) << c.what;
}

// Worked example: on 2026-10-25, 01:59:59 is still summer time and becomes 23:59:59 UTC on the day
// before; the twice-shown 02:30 is taken in its first, summer reading, 00:30 UTC; 03:00 is winter
// time, 02:00 UTC. On 2026-03-29, 01:59 becomes 00:59 UTC and 03:00 becomes 01:00 UTC.
INSTANTIATE_TEST_SUITE_P(
    LocalTimes, BerlinModTime,
    ::testing::Values(
        ModTimeCase{"summer", {2026, 7, 1}, {12, 0, 0, 0}, 2026y / 7 / 1, 10h},
        ModTimeCase{"winter", {2026, 1, 15}, {11, 0, 0, 0}, 2026y / 1 / 15, 10h},
        ModTimeCase{"winter with milliseconds",
                    {2025, 12, 24},
                    {18, 30, 15, 250},
                    2025y / 12 / 24,
                    17h + 30min + 15s + 250ms},
        ModTimeCase{"summer side of the October change",
                    {2026, 10, 25},
                    {1, 59, 59, 0},
                    2026y / 10 / 24,
                    23h + 59min + 59s},
        ModTimeCase{
            "twice shown hour of October", {2026, 10, 25}, {2, 30, 0, 0}, 2026y / 10 / 25, 30min},
        ModTimeCase{
            "winter side of the October change", {2026, 10, 25}, {3, 0, 0, 0}, 2026y / 10 / 25, 2h},
        ModTimeCase{
            "winter side of the March change", {2026, 3, 29}, {1, 59, 0, 0}, 2026y / 3 / 29, 59min},
        ModTimeCase{
            "summer side of the March change", {2026, 3, 29}, {3, 0, 0, 0}, 2026y / 3 / 29, 1h}));

TEST(BerlinModTimeSkippedHour, ReadsBackAsTheTimeTheClocksShow) {
    test::ScopedEnv zone{"TZ", "Europe/Berlin"};
    test::TempDir dir;
    const std::filesystem::path file = dir / "file.txt";
    WriteFile(file, "x");

    SetLocalFileModTime(file, EncodeDateTime({2026, 3, 29}, {2, 30, 0, 0}));

    // No 02:30 exists locally that day, so it is stored one and a half hours after midnight UTC.
    // That instant shows as 03:30 summer time, so the value read back differs from the value set.
    EXPECT_EQ(GetLocalFileModTime(file), EncodeDateTime({2026, 3, 29}, {3, 30, 0, 0}));
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mtime,
              system_clock::to_time_t(SystemTime{sys_days{2026y / 3 / 29}} + 1h + 30min));
}

}  // namespace
}  // namespace quillav
