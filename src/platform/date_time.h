#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>

namespace quillav {

// A moment of local wall-clock time: days since 30 December 1899, the fraction being the time
// of day. This is the form the store keeps ("NextExec", "MultiTime", ...) and the runs compare.
using DateTime = double;

struct CivilDate {
    int year = 1899;
    int month = 12;
    int day = 30;
    friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

struct CivilTime {
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    friend bool operator==(const CivilTime&, const CivilTime&) = default;
};

inline constexpr std::int64_t kMillisecondsPerDay = 86'400'000;

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
bool IsValidDate(int year, int month, int day);

// Throw std::invalid_argument for a date or time that does not exist.
DateTime EncodeDate(int year, int month, int day);
DateTime EncodeTime(int hour, int minute, int second = 0, int millisecond = 0);
DateTime EncodeDateTime(const CivilDate& date, const CivilTime& time);

// True for a moment of the years 1 to 9999, the ones the calendar functions take. A stored
// value comes from outside and may be anything, NaN included.
bool IsValidDateTime(DateTime value);

// Decoding rounds to the millisecond, carrying a rounded-up midnight into the next day. These
// and the functions that decode throw std::out_of_range for a value that is not valid.
CivilDate DecodeDate(DateTime value);
CivilTime DecodeTime(DateTime value);

// The moment's calendar fields in the C library's form (week day included), for formatting.
std::tm CalendarFields(DateTime value);

// ISO week day: 1 Monday ... 7 Sunday.
int DayOfTheWeek(DateTime value);
DateTime DateOf(DateTime value);

using SystemTime = std::chrono::system_clock::time_point;

// Between local wall-clock moments and absolute instants (UTC, what file times are). A local
// time that occurs twice (the hour the clocks go back) is taken in its first, summer-time
// occurrence; one that does not occur (the hour skipped in spring) is read with the offset in
// force before the change, so 02:30 on that day is the instant the clocks show 03:30.
DateTime LocalDateTimeFromSystemTime(SystemTime instant);
SystemTime SystemTimeFromLocalDateTime(DateTime local);

// A UTC calendar time (as servers report it in MDTM and MLSD) as local wall-clock time;
// nullopt when the local time falls outside the years 1 to 9999 (9999-12-31 23:59 UTC is
// already the year 10000 east of Greenwich).
std::optional<DateTime> LocalDateTimeFromUtc(const CivilDate& date, const CivilTime& time);
// A local moment as UTC calendar fields (for MFMT and friends).
void UtcFromLocalDateTime(DateTime local, CivilDate& date, CivilTime& time);

}  // namespace quillav
