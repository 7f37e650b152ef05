/*
 * Checks the DateTime value, a double whose integer part counts days from the epoch and whose
 * fraction is the time of day. The tests cover encoding and decoding with millisecond rounding,
 * the ISO week day, the validity limits, and conversion between local time and UTC or system time.
 * The Berlin fixture sets TZ, so standard and summer offsets and both changes between them are
 * exercised. The last suite checks that values outside years 1 to 9999, or beyond what the system
 * clock holds, are refused with exceptions or nullopt instead of overflowing.
 */
#include "platform/date_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <stdexcept>

#include "support/scoped_env.h"

namespace quillav {
namespace {

using namespace std::chrono_literals;

// One millisecond as a fraction of a day, used to place values between whole milliseconds.
constexpr double kMillisecond = 1.0 / kMillisecondsPerDay;

TEST(DateTime, EpochIsThirtiethDecember1899) {
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    // 36526 whole days separate the epoch from the first day of 2000.
    EXPECT_EQ(EncodeDate(2000, 1, 1), 36526.0);
}

TEST(DateTime, TimeOfDayIsTheFraction) {
    EXPECT_EQ(EncodeTime(12, 0), 0.5);
    EXPECT_EQ(EncodeTime(6, 0), 0.25);
    // 18:00 adds 0.75 of a day to day 36526.
    EXPECT_EQ(EncodeDateTime({2000, 1, 1}, {18, 0, 0, 0}), 36526.75);
    // Before the epoch the day counts down while the time of day still counts forward.
    EXPECT_EQ(EncodeDateTime({1899, 12, 29}, {6, 0, 0, 0}), -1.25);
}

struct RoundTrip {
    CivilDate date;
    CivilTime time;
};

class DateTimeRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(DateTimeRoundTrip, DecodesWhatWasEncoded) {
    const RoundTrip& c = GetParam();
    const DateTime value = EncodeDateTime(c.date, c.time);
    EXPECT_EQ(DecodeDate(value), c.date);
    EXPECT_EQ(DecodeTime(value), c.time);
    EXPECT_EQ(DateOf(value), EncodeDate(c.date.year, c.date.month, c.date.day));
}

// The cases cover the epoch, the day before it with a negative value, both ends of the valid
// range, leap days and clock-change days. DateOf must equal the midnight value of the same date.
INSTANTIATE_TEST_SUITE_P(Moments, DateTimeRoundTrip,
                         ::testing::Values(RoundTrip{{1899, 12, 30}, {0, 0, 0, 0}},
                                           RoundTrip{{1899, 12, 29}, {6, 0, 0, 0}},
                                           RoundTrip{{1600, 3, 1}, {12, 30, 15, 500}},
                                           RoundTrip{{1, 1, 1}, {0, 0, 0, 1}},
                                           RoundTrip{{1900, 3, 1}, {1, 2, 3, 4}},
                                           RoundTrip{{2000, 2, 29}, {23, 59, 59, 999}},
                                           RoundTrip{{2026, 3, 29}, {2, 30, 0, 0}},
                                           RoundTrip{{2038, 1, 19}, {3, 14, 8, 0}},
                                           RoundTrip{{9999, 12, 31}, {23, 59, 59, 999}}));

TEST(DateTime, DecodingRoundsToTheMillisecond) {
    const DateTime day = EncodeDate(2026, 5, 5);
    // 123.4 ms past midnight rounds down to 123 and 123.6 rounds up to 124. 999.7 ms after
    // 10:59:59 rounds to 1000 and carries through seconds, minutes and hours to 11:00:00.000.
    EXPECT_EQ(DecodeTime(day + 123.4 * kMillisecond), (CivilTime{0, 0, 0, 123}));
    EXPECT_EQ(DecodeTime(day + 123.6 * kMillisecond), (CivilTime{0, 0, 0, 124}));
    EXPECT_EQ(DecodeTime(day + EncodeTime(10, 59, 59) + 999.7 * kMillisecond),
              (CivilTime{11, 0, 0, 0}));
}

TEST(DateTime, RoundedUpMidnightCarriesIntoTheNextDay) {
    // 0.4 ms before midnight rounds up to 24:00, which must become 00:00 of the next day in the
    // date, the time, DateOf and the week day alike; here it also carries into a new year.
    const DateTime almostNewYear = EncodeDate(2026, 12, 31) + 1 - 0.4 * kMillisecond;
    EXPECT_EQ(DecodeDate(almostNewYear), (CivilDate{2027, 1, 1}));
    EXPECT_EQ(DecodeTime(almostNewYear), (CivilTime{0, 0, 0, 0}));
    EXPECT_EQ(DateOf(almostNewYear), EncodeDate(2027, 1, 1));
    EXPECT_EQ(DayOfTheWeek(almostNewYear), 5);  // 1 January 2027 is a Friday

    // For a negative value the time is read from the magnitude of the fraction, so subtracting
    // moves later into the 29th. Rounding then carries forward to the epoch day, not backwards.
    const DateTime beforeEpoch = EncodeDateTime({1899, 12, 29}, {23, 59, 59, 999}) -
                                 0.6 * kMillisecond;  // further into the 29th
    EXPECT_EQ(DecodeDate(beforeEpoch), (CivilDate{1899, 12, 30}));
    EXPECT_EQ(DecodeTime(beforeEpoch), (CivilTime{0, 0, 0, 0}));
}

struct WeekDayCase {
    CivilDate date;
    int isoWeekDay;
};

class IsoWeekDay : public ::testing::TestWithParam<WeekDayCase> {};

TEST_P(IsoWeekDay, MondayIsOneSundayIsSeven) {
    const WeekDayCase& c = GetParam();
    const DateTime day = EncodeDate(c.date.year, c.date.month, c.date.day);
    EXPECT_EQ(DayOfTheWeek(day), c.isoWeekDay);
    // Checking both the first and the last millisecond of the day shows the fraction never shifts
    // the week day, also for negative values before the epoch.
    EXPECT_EQ(DayOfTheWeek(EncodeDateTime(c.date, {23, 59, 59, 999})), c.isoWeekDay);
}

INSTANTIATE_TEST_SUITE_P(
    Days, IsoWeekDay,
    ::testing::Values(WeekDayCase{{2026, 3, 16}, 1}, WeekDayCase{{2026, 3, 20}, 5},
                      WeekDayCase{{2026, 3, 22}, 7}, WeekDayCase{{1899, 12, 30}, 6},
                      WeekDayCase{{1899, 12, 24}, 7}, WeekDayCase{{2000, 1, 1}, 6},
                      WeekDayCase{{2024, 2, 29}, 4}));

TEST(DateTime, LeapYearsAndMonthLengths) {
    // 1900 is divisible by 100 but not by 400, so it is no leap year; 2000 is divisible by 400 and
    // is one.
    EXPECT_TRUE(IsLeapYear(2024));
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_FALSE(IsLeapYear(2026));
    const struct {
        int year, month, days;
    } cases[] = {{2026, 1, 31}, {2026, 2, 28}, {2024, 2, 29}, {1900, 2, 28}, {2000, 2, 29},
                 {2026, 4, 30}, {2026, 6, 30}, {2026, 7, 31}, {2026, 12, 31}};
    for (const auto& c : cases) {
        EXPECT_EQ(DaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
    }
}

TEST(DateTime, DatesAndTimesThatDoNotExistThrow) {
    // Years 0 and 10000 fail along with impossible months and days, so valid years run from 1 to
    // 9999.
    const CivilDate invalidDates[] = {{2026, 2, 29}, {1900, 2, 29}, {2026, 4, 31}, {2026, 13, 1},
                                      {2026, 0, 1},  {2026, 1, 0},  {0, 1, 1},     {10000, 1, 1}};
    for (const CivilDate& d : invalidDates) {
        EXPECT_FALSE(IsValidDate(d.year, d.month, d.day));
        EXPECT_THROW(EncodeDate(d.year, d.month, d.day), std::invalid_argument)
            << d.year << "-" << d.month << "-" << d.day;
        EXPECT_THROW(EncodeDateTime(d, {}), std::invalid_argument);
    }
    // Hour, minute, second and millisecond must stay within 0–23, 0–59, 0–59 and 0–999.
    const CivilTime invalidTimes[] = {{24, 0, 0, 0}, {-1, 0, 0, 0},   {0, 60, 0, 0},
                                      {0, 0, 60, 0}, {0, 0, 0, 1000}, {0, 0, 0, -1}};
    for (const CivilTime& t : invalidTimes) {
        EXPECT_THROW(EncodeTime(t.hour, t.minute, t.second, t.millisecond), std::invalid_argument)
            << t.hour << ":" << t.minute << ":" << t.second << "." << t.millisecond;
    }
    EXPECT_THROW(DaysInMonth(2026, 13), std::invalid_argument);
    EXPECT_THROW(DaysInMonth(2026, 0), std::invalid_argument);
}

// Local wall-clock time against absolute instants, in a zone with daylight-saving time.
class BerlinTime : public ::testing::Test {
  protected:
    // Builds a UTC instant from a calendar day plus an offset into that day.
    static SystemTime Utc(std::chrono::sys_days day, std::chrono::milliseconds timeOfDay) {
        return SystemTime{day} + timeOfDay;
    }

    // Sets TZ for the lifetime of each test in this fixture.
    test::ScopedEnv zone_{"TZ", "Europe/Berlin"};
};

struct UtcToLocal {
    const char* what;
    CivilDate utcDate;
    CivilTime utcTime;
    CivilDate localDate;
    CivilTime localTime;
    bool mapsBack = true;  // false for the second occurrence of a twice-shown local time
};

class BerlinUtcToLocal : public BerlinTime, public ::testing::WithParamInterface<UtcToLocal> {};

TEST_P(BerlinUtcToLocal, ShowsTheOffsetInForceAtThatInstant) {
    const UtcToLocal& c = GetParam();
    // The local value must equal the expected wall-clock time for the zone's offset at that
    // instant.
    const DateTime local = LocalDateTimeFromUtc(c.utcDate, c.utcTime).value();
    EXPECT_EQ(local, EncodeDateTime(c.localDate, c.localTime)) << c.what;

    CivilDate backDate;
    CivilTime backTime;
    UtcFromLocalDateTime(local, backDate, backTime);
    // On the autumn change, local 02:30 is read in its summer-time occurrence (00:30 UTC), so the
    // case starting at 01:30 UTC does not map back.
    if (c.mapsBack) {
        EXPECT_EQ(backDate, c.utcDate) << c.what;
        EXPECT_EQ(backTime, c.utcTime) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Instants, BerlinUtcToLocal,
    ::testing::Values(
        UtcToLocal{"summer", {2026, 7, 1}, {10, 0, 0, 0}, {2026, 7, 1}, {12, 0, 0, 0}},
        UtcToLocal{"winter", {2026, 1, 15}, {10, 0, 0, 0}, {2026, 1, 15}, {11, 0, 0, 0}},
        UtcToLocal{
            "milliseconds kept", {2026, 7, 1}, {10, 0, 0, 250}, {2026, 7, 1}, {12, 0, 0, 250}},
        UtcToLocal{"over midnight", {2026, 12, 31}, {23, 30, 0, 0}, {2027, 1, 1}, {0, 30, 0, 0}},
        UtcToLocal{
            "first 02:30 of October", {2026, 10, 25}, {0, 30, 0, 0}, {2026, 10, 25}, {2, 30, 0, 0}},
        UtcToLocal{"second 02:30 of October",
                   {2026, 10, 25},
                   {1, 30, 0, 0},
                   {2026, 10, 25},
                   {2, 30, 0, 0},
                   false},
        UtcToLocal{"just after the March change",
                   {2026, 3, 29},
                   {1, 0, 0, 0},
                   {2026, 3, 29},
                   {3, 0, 0, 0}}));

// The last moments a server can name are the year 10000 in Berlin, and the first ones are
// still the year 1 there: the one has no local time, the other has.
TEST_F(BerlinTime, UtcMomentsBeyondTheCalendarHaveNoLocalTime) {
    // 23:59:59 UTC on the last day is already past midnight in Berlin, beyond year 9999, so there
    // is no local time. One hour earlier it maps to 23:59:59 local.
    EXPECT_EQ(LocalDateTimeFromUtc({9999, 12, 31}, {23, 59, 59, 0}), std::nullopt);
    EXPECT_EQ(LocalDateTimeFromUtc({9999, 12, 31}, {22, 59, 59, 0}),
              EncodeDateTime({9999, 12, 31}, {23, 59, 59, 0}));
    EXPECT_EQ(LocalDateTimeFromUtc({1, 1, 1}, {0, 0, 0, 0}),
              EncodeDateTime({1, 1, 1}, {0, 53, 28, 0}));  // Berlin's local mean time then
}

TEST_F(BerlinTime, LocalMomentsMapToInstants) {
    using namespace std::chrono;
    // The summer offset is two hours and the winter offset one; milliseconds pass through
    // unchanged.
    EXPECT_EQ(SystemTimeFromLocalDateTime(EncodeDateTime({2026, 7, 1}, {12, 0, 0, 0})),
              Utc(2026y / 7 / 1, 10h));
    EXPECT_EQ(SystemTimeFromLocalDateTime(EncodeDateTime({2026, 1, 15}, {11, 0, 0, 7})),
              Utc(2026y / 1 / 15, 10h + 7ms));
}

TEST_F(BerlinTime, TwiceOccurringHourIsTakenInItsSummerTimeOccurrence) {
    using namespace std::chrono;
    // 02:30 is taken with the summer offset, giving 00:30 UTC. 03:00 exists only once, in winter
    // time, giving 02:00 UTC.
    EXPECT_EQ(SystemTimeFromLocalDateTime(EncodeDateTime({2026, 10, 25}, {2, 30, 0, 0})),
              Utc(2026y / 10 / 25, 30min));
    EXPECT_EQ(SystemTimeFromLocalDateTime(EncodeDateTime({2026, 10, 25}, {3, 0, 0, 0})),
              Utc(2026y / 10 / 25, 2h));
}

TEST_F(BerlinTime, SkippedHourIsReadWithTheOffsetBeforeTheChange) {
    using namespace std::chrono;
    const DateTime skipped = EncodeDateTime({2026, 3, 29}, {2, 30, 0, 0});
    // 02:30 does not exist on the spring change. Read with the winter offset of one hour it
    // becomes 01:30 UTC, which falls after the change and so shows as 03:30.
    EXPECT_EQ(SystemTimeFromLocalDateTime(skipped), Utc(2026y / 3 / 29, 1h + 30min));
    // That instant is shown as 03:30 summer time.
    EXPECT_EQ(LocalDateTimeFromSystemTime(SystemTimeFromLocalDateTime(skipped)),
              EncodeDateTime({2026, 3, 29}, {3, 30, 0, 0}));
}

}  // namespace
}  // namespace quillav

namespace quillav {
namespace {

// Servers may report any year of four digits; none of them may overflow the clock's nanoseconds.
TEST(DateTimeRange, FarYearsAreConvertedOrRefusedButNeverOverflow) {
    // Year 6026 converts between local and UTC calendar values. A signed 64-bit nanosecond count
    // reaches only about 292 years either side of 1970, so converting 6026 or 1600 to SystemTime
    // throws, while 2200 fits.
    const DateTime far = LocalDateTimeFromUtc({6026, 12, 13}, {8, 0, 0}).value();
    EXPECT_EQ(DecodeDate(far).year, 6026);
    CivilDate date;
    CivilTime time;
    UtcFromLocalDateTime(far, date, time);
    EXPECT_EQ(date, (CivilDate{6026, 12, 13}));
    EXPECT_THROW(SystemTimeFromLocalDateTime(far), std::out_of_range);
    EXPECT_THROW(SystemTimeFromLocalDateTime(EncodeDate(1600, 1, 1)), std::out_of_range);
    EXPECT_NO_THROW(SystemTimeFromLocalDateTime(EncodeDate(2200, 1, 1)));
}

// Stored values come from outside: NaN, infinities and far numbers are no moments, and the
// functions that decode refuse them instead of casting them to integers.
TEST(DateTimeRange, ValuesOutsideTheCalendarAreNoMoments) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const double first = EncodeDate(1, 1, 1);
    const double last = EncodeDateTime({9999, 12, 31}, {23, 59, 59, 999});
    // NaN, both infinities, far numbers, the day before year 1 and one millisecond past the last
    // valid value must be rejected by every decoding function, not just flagged by
    // IsValidDateTime.
    for (const double value : {nan, infinity, -infinity, 1e300, -1e300, 2147483647.0 * 1000,
                               first - 1, last + 1.0 / kMillisecondsPerDay}) {
        EXPECT_FALSE(IsValidDateTime(value)) << value;
        EXPECT_THROW(DecodeDate(value), std::out_of_range) << value;
        EXPECT_THROW(DecodeTime(value), std::out_of_range) << value;
        EXPECT_THROW(CalendarFields(value), std::out_of_range) << value;
    }
    // -1.5 is noon on the day before the epoch, so negative values inside the range count as
    // valid.
    for (const double value : {first, last, 0.0, -1.5, 46000.25}) {
        EXPECT_TRUE(IsValidDateTime(value)) << value;
    }
    // Decoding the last valid millisecond stays in year 9999.
    EXPECT_EQ(DecodeDate(last), (CivilDate{9999, 12, 31}));
}

}  // namespace
}  // namespace quillav
