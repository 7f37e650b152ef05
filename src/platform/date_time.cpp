/*
 * Converts between DateTime values, counted in days from 30 December 1899 with the time of day as
 * the fraction, and calendar fields, local time and UTC. TrySplit and Split turn a value into a
 * whole day number and rounded milliseconds and reject anything outside the years 1 to 9999. The
 * Decode functions, DayOfTheWeek and DateOf all build on that split. The Encode functions check
 * their fields before building a value. Local and UTC conversions pass through time_t with
 * localtime_r, gmtime_r and timegm, and LocalFieldsToInstant picks the instant across
 * daylight-saving changes.
 */
#include "platform/date_time.h"

#include <cmath>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>

namespace quillav {
namespace {

using std::chrono::days;
using std::chrono::sys_days;

// Day 0 is 30 December 1899, so 1 January 1900 is day 2.
constexpr sys_days kEpoch = sys_days{std::chrono::year{1899} / 12 / 30};
// The day numbers of 1 January 0001 (negative) and 31 December 9999 bound every value accepted.
constexpr std::int64_t kFirstDay = (sys_days{std::chrono::year{1} / 1 / 1} - kEpoch).count();
constexpr std::int64_t kLastDay = (sys_days{std::chrono::year{9999} / 12 / 31} - kEpoch).count();
constexpr std::int64_t kSecondsPerHalfDay = 12 * 3600;

sys_days ToSysDays(std::int64_t dayNumber) {
    return kEpoch + days{dayNumber};
}

// Day number and milliseconds into the day, rounded to the millisecond.
struct SplitMoment {
    std::int64_t day;
    std::int64_t millisecond;
};

std::optional<SplitMoment> TrySplit(DateTime value) {
    // Checked before the casts, which are undefined for NaN and far values.
    if (!(value > static_cast<double>(kFirstDay - 1) &&
          value < static_cast<double>(kLastDay + 1))) {
        return std::nullopt;
    }
    auto day = static_cast<std::int64_t>(std::trunc(value));
    // fabs lets negative values count the time of day forward from midnight as well: -1.25 gives
    // day -1 and 21600000 ms, 06:00 on 29 December 1899.
    auto ms = static_cast<std::int64_t>(std::llround(std::fabs(value - static_cast<double>(day)) *
                                                     static_cast<double>(kMillisecondsPerDay)));
    // Rounding can reach a whole day, for example 0.99999999999 gives 86400000 ms, so the moment
    // rolls over to midnight of the next day.
    if (ms >= kMillisecondsPerDay) {
        ms -= kMillisecondsPerDay;
        ++day;
    }
    // That rollover can carry the last day past the limit, so the range is checked again.
    if (day < kFirstDay || day > kLastDay) {
        return std::nullopt;
    }
    return SplitMoment{day, ms};
}

SplitMoment Split(DateTime value) {
    if (const auto split = TrySplit(value)) {
        return *split;
    }
    throw std::out_of_range("Kein gültiger Zeitpunkt: " + std::to_string(value));
}

std::tm ToTm(const CivilDate& date, const CivilTime& time) {
    std::tm fields{};
    fields.tm_year = date.year - 1900;
    fields.tm_mon = date.month - 1;
    fields.tm_mday = date.day;
    fields.tm_hour = time.hour;
    fields.tm_min = time.minute;
    fields.tm_sec = time.second;
    return fields;
}

bool SameWallClock(const std::tm& a, const std::tm& b) {
    return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday &&
           a.tm_hour == b.tm_hour && a.tm_min == b.tm_min && a.tm_sec == b.tm_sec;
}

long UtcOffsetAt(std::time_t instant) {
    std::tm local{};
    localtime_r(&instant, &local);
    return local.tm_gmtoff;
}

// The instant whose local wall clock shows the given fields; see the header for the two
// irregular hours of a daylight-saving change.
std::time_t LocalFieldsToInstant(const std::tm& wanted) {
    std::tm asUtc = wanted;
    const std::time_t naive = timegm(&asUtc);
    // The zone's offsets half a day either side stand for the offsets before and after any nearby
    // change. Each is tried and kept only if it shows the wanted fields.
    const long before = UtcOffsetAt(naive - kSecondsPerHalfDay);
    const long after = UtcOffsetAt(naive + kSecondsPerHalfDay);
    std::optional<std::time_t> best;
    for (long offset : {before, after}) {
        const std::time_t candidate = naive - offset;
        std::tm shown{};
        localtime_r(&candidate, &shown);
        // In a repeated hour both offsets match and the earlier instant wins; in a skipped hour
        // neither matches, and the return falls back to the offset before the change.
        if (SameWallClock(shown, wanted) && (!best || candidate < *best)) {
            best = candidate;
        }
    }
    return best ? *best : naive - before;
}

// The local wall-clock time of an instant given in seconds (of any size time_t holds); nullopt
// outside the years 1 to 9999.
std::optional<DateTime> LocalDateTimeAt(std::time_t whole, int millisecond) {
    std::tm local{};
    // localtime_r fails when the year does not fit the tm fields.
    if (localtime_r(&whole, &local) == nullptr) {
        return std::nullopt;
    }
    const CivilDate date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
    if (!IsValidDate(date.year, date.month, date.day)) {
        return std::nullopt;
    }
    return EncodeDateTime(date, {local.tm_hour, local.tm_min, local.tm_sec, millisecond});
}

}  // namespace

bool IsLeapYear(int year) {
    // Gregorian rule: 1900 is not a leap year, 2000 is.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) {
        throw std::invalid_argument("Ungültiger Monat: " + std::to_string(month));
    }
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsValidDate(int year, int month, int day) {
    // The month is checked before DaysInMonth is called, so this never throws.
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month);
}

bool IsValidDateTime(DateTime value) {
    return TrySplit(value).has_value();
}

DateTime EncodeDate(int year, int month, int day) {
    if (!IsValidDate(year, month, day)) {
        throw std::invalid_argument("Ungültiges Datum: " + std::to_string(day) + "." +
                                    std::to_string(month) + "." + std::to_string(year));
    }
    const std::chrono::year_month_day ymd{std::chrono::year{year},
                                          std::chrono::month{static_cast<unsigned>(month)},
                                          std::chrono::day{static_cast<unsigned>(day)}};
    // Days from the epoch, for example 1 January 1900 gives 2.0.
    return static_cast<DateTime>((sys_days{ymd} - kEpoch).count());
}

DateTime EncodeTime(int hour, int minute, int second, int millisecond) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        millisecond < 0 || millisecond > 999) {
        throw std::invalid_argument("Ungültige Uhrzeit: " + std::to_string(hour) + ":" +
                                    std::to_string(minute) + ":" + std::to_string(second));
    }
    // 12:00:00.000 gives 43200000 ms, so the value is 0.5.
    const std::int64_t ms = ((hour * 60LL + minute) * 60 + second) * 1000 + millisecond;
    return static_cast<double>(ms) / static_cast<double>(kMillisecondsPerDay);
}

DateTime EncodeDateTime(const CivilDate& date, const CivilTime& time) {
    const DateTime day = EncodeDate(date.year, date.month, date.day);
    // 29 December 1899 06:00 gives day -1 and fraction 0.25, so the value is -1.25, which TrySplit
    // reads back to the same fields.
    const DateTime fraction = EncodeTime(time.hour, time.minute, time.second, time.millisecond);
    // Before the epoch the time of day still counts forward from midnight.
    return day < 0 ? day - fraction : day + fraction;
}

CivilDate DecodeDate(DateTime value) {
    // Split throws out_of_range for a value outside the calendar or for NaN.
    const std::chrono::year_month_day ymd{ToSysDays(Split(value).day)};
    return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

CivilTime DecodeTime(DateTime value) {
    std::int64_t ms = Split(value).millisecond;
    CivilTime time;
    // 45296789 ms splits into 789 ms, 56 s, 34 min and 12 h, that is 12:34:56.789.
    time.millisecond = static_cast<int>(ms % 1000);
    ms /= 1000;
    time.second = static_cast<int>(ms % 60);
    ms /= 60;
    time.minute = static_cast<int>(ms % 60);
    time.hour = static_cast<int>(ms / 60);
    return time;
}

std::tm CalendarFields(DateTime value) {
    std::tm fields = ToTm(DecodeDate(value), DecodeTime(value));
    // ISO numbering runs from Monday 1 to Sunday 7; % 7 turns Sunday into the 0 that tm_wday
    // expects.
    fields.tm_wday = DayOfTheWeek(value) % 7;
    return fields;
}

int DayOfTheWeek(DateTime value) {
    return static_cast<int>(std::chrono::weekday{ToSysDays(Split(value).day)}.iso_encoding());
}

DateTime DateOf(DateTime value) {
    // Drops the time of day: -1.25 gives -1.0.
    return static_cast<DateTime>(Split(value).day);
}

DateTime LocalDateTimeFromSystemTime(SystemTime instant) {
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<milliseconds>(instant.time_since_epoch());
    // floor rather than truncation keeps the millisecond part non-negative before 1970, so -1500
    // ms becomes -2 s and 500 ms.
    const auto seconds = floor<std::chrono::seconds>(sinceEpoch);
    // The clock's range (about 1678 to 2261) lies well inside the calendar's.
    return LocalDateTimeAt(seconds.count(), static_cast<int>((sinceEpoch - seconds).count()))
        .value();
}

SystemTime SystemTimeFromLocalDateTime(DateTime local) {
    using namespace std::chrono;
    const CivilTime time = DecodeTime(local);
    const std::time_t instant = LocalFieldsToInstant(ToTm(DecodeDate(local), time));
    // The clock counts nanoseconds in 64 bits: about the years 1678 to 2261.
    constexpr auto kLimit =
        duration_cast<std::chrono::seconds>(SystemTime::duration::max()).count() - 1;
    // Seconds beyond this limit would overflow the nanosecond count when converted to SystemTime.
    if (instant > kLimit || instant < -kLimit) {
        throw std::out_of_range("Der Zeitpunkt liegt außerhalb des darstellbaren Bereichs.");
    }
    return SystemTime{std::chrono::seconds{instant}} + milliseconds{time.millisecond};
}

std::optional<DateTime> LocalDateTimeFromUtc(const CivilDate& date, const CivilTime& time) {
    std::tm fields = ToTm(date, time);
    // timegm reads the fields as UTC, and LocalDateTimeAt then shows that instant on the local
    // wall clock.
    return LocalDateTimeAt(timegm(&fields), time.millisecond);
}

void UtcFromLocalDateTime(DateTime local, CivilDate& date, CivilTime& time) {
    const CivilTime localTime = DecodeTime(local);
    const std::time_t whole = LocalFieldsToInstant(ToTm(DecodeDate(local), localTime));
    std::tm utc{};
    gmtime_r(&whole, &utc);
    date = {utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday};
    // time_t holds no milliseconds, so they are carried over from the local value; the offsets are
    // whole seconds and cannot change them.
    time = {utc.tm_hour, utc.tm_min, utc.tm_sec, localTime.millisecond};
}

}  // namespace quillav
