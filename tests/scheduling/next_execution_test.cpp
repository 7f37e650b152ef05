/*
 * Checks NextExecution, which turns a Schedule and a current moment into the first moment strictly
 * after now at the schedule's time of day, on a day its rule allows, or 0 when there is none.
 * Table-driven cases pin each rule (daily, weekly, week-day range, monthly, yearly) at its edges.
 * A sweep over two years compares every result against RunsOn, a separate day-by-day check. The
 * later fixtures go through ComputeNextExecution, which reads the same values from a settings
 * file; they show which values it reads for each rule, and that a missing or wrongly typed value
 * raises StoreError.
 */
#include "scheduling/next_execution.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/date_time.h"
#include "platform/settings_store.h"
#include "support/fixed_clock.h"
#include "support/temp_dir.h"

namespace quillav {
namespace {

// Builds a moment from a civil date and time with milliseconds zero. Hour, minute and second
// default to midnight. DateTime counts days, and its fraction is the time of day, so adding 1
// moves one day ahead.
DateTime Moment(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return EncodeDateTime({year, month, day}, {hour, minute, second, 0});
}

// Renders a moment as text so a failing comparison prints a readable date instead of a raw number.
// 0 is the "no next run" result, and it stays "0" rather than being decoded into a calendar date.
std::string Show(DateTime value) {
    if (value == 0) {
        return "0";
    }
    const CivilDate date = DecodeDate(value);
    const CivilTime time = DecodeTime(value);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", date.year, date.month,
                  date.day, time.hour, time.minute, time.second, time.millisecond);
    return text;
}

// Builds an enabled schedule whose typeMulti selects the rule; the helpers below use 0 daily, 1
// weekly, 2 week-day range, 3 monthly and 4 yearly. multiTime carries only a time of day here, and
// the other rule fields keep their defaults.
Schedule Automatic(std::int32_t typeMulti, int hour, int minute) {
    Schedule schedule;
    schedule.automaticEnabled = true;
    schedule.typeMulti = typeMulti;
    schedule.multiTime = EncodeTime(hour, minute);
    return schedule;
}

Schedule Daily(int hour, int minute) {
    return Automatic(0, hour, minute);
}

// weekDay counts from 0 for Monday to 6 for Sunday, as the constants below do.
Schedule Weekly(int weekDay, int hour, int minute) {
    Schedule schedule = Automatic(1, hour, minute);
    schedule.multiDay = weekDay;
    return schedule;
}

// Both ends are included. first may lie after last, and the range then wraps over Sunday, as the
// FillWeekDays test shows.
Schedule Range(int first, int last, int hour, int minute) {
    Schedule schedule = Automatic(2, hour, minute);
    schedule.multiDays1 = first;
    schedule.multiDays2 = last;
    return schedule;
}

// multiMonthly is the day of the month minus one: 0 is the 1st and 30 the 31st. kLastDay (31)
// means the month's last day. A month without the chosen day is skipped, not clamped: the 31st,
// asked from 31 January after noon, lands on 31 March.
Schedule Monthly(int multiMonthly, int hour, int minute) {
    Schedule schedule = Automatic(3, hour, minute);
    schedule.multiMonthly = multiMonthly;
    return schedule;
}

// Only the month and day of multiYearly count; its year and time of day are ignored, as the yearly
// cases show.
Schedule Yearly(DateTime multiYearly, int hour, int minute) {
    Schedule schedule = Automatic(4, hour, minute);
    schedule.multiYearly = multiYearly;
    return schedule;
}

// Replaces the time of day with an arbitrary stored value, for the cases that feed values that are
// no moments.
Schedule WithTime(Schedule schedule, DateTime multiTime) {
    schedule.multiTime = multiTime;
    return schedule;
}

// Stands for a stored time or date that is no moment; used with WithTime and Yearly in the cases
// below.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Week-day indices as the rules use them. They are one less than DayOfTheWeek, which gives 1 for
// Monday.
constexpr int kMonday = 0, kFriday = 4, kSaturday = 5, kSunday = 6;
constexpr int kLastDay = 31;

// 2026-03-16 is a Monday.
TEST(NextExecution, CalendarOfTheTableIsRight) {
    // Every table below names week days by date. If the calendar helpers disagreed with that, all
    // weekly and range expectations would be wrong together.
    ASSERT_EQ(DayOfTheWeek(Moment(2026, 3, 16)), 1);
}

// One table row holds a label, the inputs and the expected result; an expected 0 means no next
// run.
struct Case {
    const char* what;
    Schedule schedule;
    DateTime now;
    DateTime expected;
};

// Lets gtest print a parameter by its label instead of dumping the struct's bytes.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.what;
}

class NextExecutionCases : public ::testing::TestWithParam<Case> {};

// Compares rendered text, so a mismatch shows both moments as dates.
TEST_P(NextExecutionCases, GivesTheFirstMomentAfterNow) {
    const Case& c = GetParam();
    EXPECT_EQ(Show(NextExecution(c.schedule, c.now)), Show(c.expected)) << c.what;
}

// Same daily rule with automatic runs switched off, which must give 0 whatever the other fields
// hold.
Schedule Manual() {
    Schedule schedule = Daily(10, 0);
    schedule.automaticEnabled = false;
    return schedule;
}

// multiTime also holds a date and 45 seconds. The expected result shows both are dropped: at
// 10:00:30 the next run is tomorrow at 10:00, not today at 10:00:45.
Schedule DailyWithSecondsAndDate() {
    Schedule schedule = Daily(10, 0);
    schedule.multiTime = Moment(2019, 5, 5, 10, 0, 45);
    return schedule;
}

// "Exactly at the time" gives the next day because the result must be strictly after now. One
// millisecond is 1/kMillisecondsPerDay of a day.
const Case kDailyCases[] = {
    {"before the time", Daily(10, 0), Moment(2026, 3, 16, 9, 59), Moment(2026, 3, 16, 10, 0)},
    {"exactly at the time", Daily(10, 0), Moment(2026, 3, 16, 10, 0), Moment(2026, 3, 17, 10, 0)},
    {"a millisecond after", Daily(10, 0), Moment(2026, 3, 16, 10, 0) + 1.0 / kMillisecondsPerDay,
     Moment(2026, 3, 17, 10, 0)},
    {"later in the day", Daily(10, 0), Moment(2026, 3, 16, 22, 0), Moment(2026, 3, 17, 10, 0)},
    {"over the new year", Daily(0, 0), Moment(2026, 12, 31, 23, 59), Moment(2027, 1, 1, 0, 0)},
    {"time at midnight, now at midnight", Daily(0, 0), Moment(2026, 3, 16), Moment(2026, 3, 17)},
    {"seconds and date of the time ignored", DailyWithSecondsAndDate(),
     Moment(2026, 3, 16, 10, 0, 30), Moment(2026, 3, 17, 10, 0)},
    {"manual task", Manual(), Moment(2026, 3, 16, 9, 0), 0},
};
INSTANTIATE_TEST_SUITE_P(Daily, NextExecutionCases, ::testing::ValuesIn(kDailyCases));

// Week day 7 lies outside 0..6 and matches no day, so no next run exists.
const Case kWeeklyCases[] = {
    {"Monday before the time", Weekly(kMonday, 8, 0), Moment(2026, 3, 16, 7, 0),
     Moment(2026, 3, 16, 8, 0)},
    {"Monday at the time", Weekly(kMonday, 8, 0), Moment(2026, 3, 16, 8, 0),
     Moment(2026, 3, 23, 8, 0)},
    {"Monday after the time", Weekly(kMonday, 8, 0), Moment(2026, 3, 16, 9, 0),
     Moment(2026, 3, 23, 8, 0)},
    {"Wednesday", Weekly(kMonday, 8, 0), Moment(2026, 3, 18, 12, 0), Moment(2026, 3, 23, 8, 0)},
    {"Sunday night", Weekly(kMonday, 8, 0), Moment(2026, 3, 22, 23, 0), Moment(2026, 3, 23, 8, 0)},
    {"Sunday from a Monday", Weekly(kSunday, 20, 15), Moment(2026, 3, 16, 21, 0),
     Moment(2026, 3, 22, 20, 15)},
    {"over the month end", Weekly(kFriday, 8, 0), Moment(2026, 3, 28, 8, 0),
     Moment(2026, 4, 3, 8, 0)},
    {"week day out of range", Weekly(7, 8, 0), Moment(2026, 3, 16, 7, 0), 0},
};
INSTANTIATE_TEST_SUITE_P(Weekly, NextExecutionCases, ::testing::ValuesIn(kWeeklyCases));

// The Friday-to-Monday rows test the wrap over the week's end. On Monday after 06:00 the next run
// jumps to Friday. A range of 7..8 contains no valid week day and gives 0.
const Case kRangeCases[] = {
    {"Monday to Friday, Friday after", Range(kMonday, kFriday, 18, 0), Moment(2026, 3, 20, 19, 0),
     Moment(2026, 3, 23, 18, 0)},
    {"Monday to Friday, Friday before", Range(kMonday, kFriday, 18, 0), Moment(2026, 3, 20, 17, 0),
     Moment(2026, 3, 20, 18, 0)},
    {"Monday to Friday, Saturday", Range(kMonday, kFriday, 18, 0), Moment(2026, 3, 21, 10, 0),
     Moment(2026, 3, 23, 18, 0)},
    {"Monday to Friday, Wednesday at the time", Range(kMonday, kFriday, 18, 0),
     Moment(2026, 3, 18, 18, 0), Moment(2026, 3, 19, 18, 0)},
    {"Saturday only, Monday", Range(kSaturday, kSaturday, 12, 0), Moment(2026, 3, 16, 9, 0),
     Moment(2026, 3, 21, 12, 0)},
    {"Saturday only, Saturday after", Range(kSaturday, kSaturday, 12, 0),
     Moment(2026, 3, 21, 13, 0), Moment(2026, 3, 28, 12, 0)},
    {"Friday to Monday, Tuesday", Range(kFriday, kMonday, 6, 0), Moment(2026, 3, 17, 9, 0),
     Moment(2026, 3, 20, 6, 0)},
    {"Friday to Monday, Saturday after", Range(kFriday, kMonday, 6, 0), Moment(2026, 3, 21, 7, 0),
     Moment(2026, 3, 22, 6, 0)},
    {"Friday to Monday, Sunday after", Range(kFriday, kMonday, 6, 0), Moment(2026, 3, 22, 7, 0),
     Moment(2026, 3, 23, 6, 0)},
    {"Friday to Monday, Monday after", Range(kFriday, kMonday, 6, 0), Moment(2026, 3, 23, 7, 0),
     Moment(2026, 3, 27, 6, 0)},
    {"no week day at all", Range(7, 8, 6, 0), Moment(2026, 3, 23, 7, 0), 0},
};
INSTANTIATE_TEST_SUITE_P(WeekDayRange, NextExecutionCases, ::testing::ValuesIn(kRangeCases));

// Months that lack the chosen day are skipped. Asked on 15 April, the 31st goes to 31 May, and the
// 29th reaches February only in a leap year. Day numbers outside 0..31, including both int
// extremes, give 0.
const Case kMonthlyCases[] = {
    {"31st, on 31 January after", Monthly(30, 12, 0), Moment(2026, 1, 31, 13, 0),
     Moment(2026, 3, 31, 12, 0)},
    {"31st, on 31 January before", Monthly(30, 12, 0), Moment(2026, 1, 31, 11, 0),
     Moment(2026, 1, 31, 12, 0)},
    {"31st, on 15 April", Monthly(30, 12, 0), Moment(2026, 4, 15), Moment(2026, 5, 31, 12, 0)},
    {"31st, over the new year", Monthly(30, 12, 0), Moment(2026, 12, 31, 12, 0),
     Moment(2027, 1, 31, 12, 0)},
    {"30th, on 31 January", Monthly(29, 12, 0), Moment(2026, 1, 31), Moment(2026, 3, 30, 12, 0)},
    {"29th, common year", Monthly(28, 12, 0), Moment(2027, 1, 30), Moment(2027, 3, 29, 12, 0)},
    {"29th, leap year", Monthly(28, 12, 0), Moment(2028, 1, 30), Moment(2028, 2, 29, 12, 0)},
    {"1st, over the new year", Monthly(0, 12, 0), Moment(2026, 12, 15), Moment(2027, 1, 1, 12, 0)},
    {"last day, 28 February common year after", Monthly(kLastDay, 12, 0),
     Moment(2026, 2, 28, 13, 0), Moment(2026, 3, 31, 12, 0)},
    {"last day, 29 February leap year before", Monthly(kLastDay, 12, 0), Moment(2028, 2, 29, 11, 0),
     Moment(2028, 2, 29, 12, 0)},
    {"last day, 28 February leap year", Monthly(kLastDay, 12, 0), Moment(2028, 2, 28, 13, 0),
     Moment(2028, 2, 29, 12, 0)},
    {"last day, mid April", Monthly(kLastDay, 12, 0), Moment(2026, 4, 10),
     Moment(2026, 4, 30, 12, 0)},
    {"last day, over the new year", Monthly(kLastDay, 12, 0), Moment(2026, 12, 31, 12, 0),
     Moment(2027, 1, 31, 12, 0)},
    {"day number out of range", Monthly(32, 12, 0), Moment(2026, 4, 10), 0},
    {"negative day number", Monthly(-1, 12, 0), Moment(2026, 4, 10), 0},
    {"largest day number", Monthly(2147483647, 12, 0), Moment(2026, 4, 10), 0},
    {"smallest day number", Monthly(-2147483647 - 1, 12, 0), Moment(2026, 4, 10), 0},
};
INSTANTIATE_TEST_SUITE_P(Monthly, NextExecutionCases, ::testing::ValuesIn(kMonthlyCases));

// 29 February recurs only in leap years. Asked on 1 March of the year after one, the next run is
// three years on.
const Case kYearlyCases[] = {
    {"29 February, year after a leap year", Yearly(Moment(2024, 2, 29), 10, 0), Moment(2025, 3, 1),
     Moment(2028, 2, 29, 10, 0)},
    {"29 February, on the day before", Yearly(Moment(2024, 2, 29), 10, 0),
     Moment(2028, 2, 29, 9, 0), Moment(2028, 2, 29, 10, 0)},
    {"24 December, on the day after", Yearly(Moment(2001, 12, 24), 20, 0),
     Moment(2026, 12, 24, 21, 0), Moment(2027, 12, 24, 20, 0)},
    {"24 December, on the day before", Yearly(Moment(2031, 12, 24), 20, 0),
     Moment(2026, 12, 24, 19, 0), Moment(2026, 12, 24, 20, 0)},
    {"24 December, in June", Yearly(Moment(2001, 12, 24, 7, 30), 20, 0), Moment(2026, 6, 1),
     Moment(2026, 12, 24, 20, 0)},
    {"1 January, on 31 December", Yearly(Moment(2001, 1, 1), 0, 0), Moment(2026, 12, 31, 23, 0),
     Moment(2027, 1, 1)},
};
INSTANTIATE_TEST_SUITE_P(Yearly, NextExecutionCases, ::testing::ValuesIn(kYearlyCases));

// typeMulti values outside 0..4 give 0, like an unknown rule.
const Case kOtherRuleCases[] = {
    {"rule 7", Automatic(7, 10, 0), Moment(2026, 3, 16), 0},
    {"rule -1", Automatic(-1, 10, 0), Moment(2026, 3, 16), 0},
    // Stored values that are no moments give no schedule.
    {"time NaN", WithTime(Automatic(0, 10, 0), kNaN), Moment(2026, 3, 16), 0},
    {"time far", WithTime(Automatic(0, 10, 0), 1e300), Moment(2026, 3, 16), 0},
    {"yearly date NaN", Yearly(kNaN, 10, 0), Moment(2026, 3, 16), 0},
    {"yearly date far", Yearly(-1e300, 10, 0), Moment(2026, 3, 16), 0},
};
INSTANTIATE_TEST_SUITE_P(OtherRules, NextExecutionCases, ::testing::ValuesIn(kOtherRuleCases));

// FillWeekDays returns seven flags indexed from Monday, with both ends set. When first exceeds
// last the range wraps past Sunday, so 6..5 covers the whole week.
TEST(FillWeekDays, SetsTheRangeBothEndsIncluded) {
    using Days = std::array<bool, 7>;
    EXPECT_EQ(FillWeekDays(0, 4), (Days{true, true, true, true, true, false, false}));
    EXPECT_EQ(FillWeekDays(5, 5), (Days{false, false, false, false, false, true, false}));
    EXPECT_EQ(FillWeekDays(0, 6), (Days{true, true, true, true, true, true, true}));
    EXPECT_EQ(FillWeekDays(4, 0), (Days{true, false, false, false, true, true, true}));
    EXPECT_EQ(FillWeekDays(6, 5), (Days{true, true, true, true, true, true, true}));
}

// Whether a rule runs on the date of a moment, judged day by day.
bool RunsOn(const Schedule& schedule, DateTime moment) {
    const CivilDate date = DecodeDate(moment);
    // DayOfTheWeek counts Monday as 1, and the rules count it as 0.
    const int weekDay = DayOfTheWeek(moment) - 1;
    switch (schedule.typeMulti) {
        case 0:
            return true;
        case 1:
            return weekDay == schedule.multiDay;
        case 2:
            return FillWeekDays(schedule.multiDays1, schedule.multiDays2)[weekDay];
        // For the monthly rule, kLastDay is compared with the month's length; any other value is
        // compared with the one-based day it encodes.
        case 3:
            return schedule.multiMonthly == kLastDay
                       ? date.day == DaysInMonth(date.year, date.month)
                       : date.day == schedule.multiMonthly + 1;
        // The yearly rule matches only the month and day of the stored date, so 29 February
        // matches only in leap years.
        case 4:
            return date.month == DecodeDate(schedule.multiYearly).month &&
                   date.day == DecodeDate(schedule.multiYearly).day;
        // Unknown rule numbers allow no day, which matches NextExecution returning 0.
        default:
            return false;
    }
}

// Every rule, computed at many moments over two years (a leap year among them), gives the
// first moment at the schedule's time, strictly after now, on a day the rule allows.
TEST(NextExecution, IsTheFirstAllowedMomentAfterNow) {
    // Builds 49 schedules: daily, two yearly dates (29 February and a 31st), weekly on each week
    // day, seven three-day ranges of which the last two wrap through % 7, and every monthly value
    // from 0 to 31.
    std::vector<Schedule> schedules{Daily(10, 0), Yearly(Moment(2000, 2, 29), 10, 0),
                                    Yearly(Moment(2000, 7, 31), 10, 0)};
    for (int day = 0; day <= 6; ++day) {
        schedules.push_back(Weekly(day, 10, 0));
        schedules.push_back(Range(day, (day + 2) % 7, 10, 0));
    }
    for (int day = 0; day <= kLastDay; ++day) {
        schedules.push_back(Monthly(day, 10, 0));
    }
    // Times around the 10:00 boundary: one millisecond before it, exactly at it, and the day's
    // first and last milliseconds.
    const DateTime timesOfDay[] = {EncodeTime(0, 0), EncodeTime(9, 59, 59, 999), EncodeTime(10, 0),
                                   EncodeTime(23, 59, 59, 999)};
    // Two years beginning with a common year, so the leap-day and month-end rules each meet both
    // kinds of February.
    for (DateTime day = Moment(2027, 1, 1); day < Moment(2029, 1, 1); day += 1) {
        for (DateTime timeOfDay : timesOfDay) {
            const DateTime now = day + timeOfDay;
            for (const Schedule& schedule : schedules) {
                const DateTime next = NextExecution(schedule, now);
                const std::string where =
                    Show(now) + " rule " + std::to_string(schedule.typeMulti) + " -> " + Show(next);
                ASSERT_GT(next, now) << where;
                ASSERT_EQ(DecodeTime(next), (CivilTime{10, 0, 0, 0})) << where;
                ASSERT_TRUE(RunsOn(schedule, next)) << where;
                // Walks each 10:00 from today's up to the result, one day at a time. Any of them
                // after now on an allowed day would be an earlier valid answer. Today's 10:00 can
                // lie at or before now, hence the earlier > now guard.
                for (DateTime earlier = day + EncodeTime(10, 0); earlier < next; earlier += 1) {
                    ASSERT_FALSE(earlier > now && RunsOn(schedule, earlier)) << where;
                }
            }
        }
    }
}

// The store wrapper, against a real settings file.
class ComputeNextExecutionTest : public ::testing::Test {
  protected:
    // Creates, not just opens, the task's key under kProductKey/kind/name. The defaults name the
    // task every fixture test uses.
    SettingsKey TaskKey(std::string_view kind = "Backups", std::string_view name = "Nachts") {
        return store_.CreateKey(JoinKeyPath(JoinKeyPath(kProductKey, kind), name));
    }

    // Note the argument order: name comes before kind.
    DateTime Compute(std::string_view kind = "Backups", std::string_view name = "Nachts") {
        return ComputeNextExecution(store_, clock_, name, kind);
    }

    test::TempDir dir_;
    SettingsStore store_{dir_ / "settings.db"};
    // Monday 09:00, so a daily 10:00 rule is still due the same day.
    test::FixedClock clock_{Moment(2026, 3, 16, 9, 0)};  // a Monday
};

// A sibling task key makes the kind key exist while the requested task does not. The result is 0,
// and the lookup does not create the missing key.
TEST_F(ComputeNextExecutionTest, MissingTaskKeyGivesZero) {
    TaskKey("Backups", "Anderer");
    EXPECT_EQ(Compute(), 0);
    EXPECT_FALSE(store_.KeyExists(JoinKeyPath(JoinKeyPath(kProductKey, "Backups"), "Nachts")));
}

// Only AutomaticEnabled is stored. Reading any other value would raise StoreError, as the broken
// cases show, so the 0 shows that reading stops there.
TEST_F(ComputeNextExecutionTest, ManualTaskGivesZeroWithoutReadingTheRest) {
    TaskKey().WriteBool("AutomaticEnabled", false);
    EXPECT_EQ(Compute(), 0);
}

// The task exists only under Synchronisations. The same name under Backups finds no key and gives
// 0.
TEST_F(ComputeNextExecutionTest, ReadsTheTaskOfTheGivenKind) {
    SettingsKey key = TaskKey("Synchronisations");
    key.WriteBool("AutomaticEnabled", true);
    key.WriteDateTime("MultiTime", EncodeTime(10, 0));
    key.WriteInteger("TypeMulti", 0);
    EXPECT_EQ(Compute("Synchronisations"), Moment(2026, 3, 16, 10, 0));
    EXPECT_EQ(Compute("Backups"), 0);
}

// Each rule with only its own values present.
struct StoredRule {
    const char* what;
    std::int32_t typeMulti;
    // Integer values written by name, only those the rule uses.
    std::vector<std::pair<const char*, std::int32_t>> integers;
    DateTime multiYearly;  // written when not 0
    DateTime expected;
};

class ComputeNextExecutionRules : public ComputeNextExecutionTest,
                                  public ::testing::WithParamInterface<StoredRule> {};

// Every value outside the rule's own is absent, and reading an absent value raises StoreError. The
// test passing therefore shows that only the rule in force is read.
TEST_P(ComputeNextExecutionRules, ReadsOnlyTheValuesOfTheRuleInForce) {
    const StoredRule& rule = GetParam();
    SettingsKey key = TaskKey();
    key.WriteBool("AutomaticEnabled", true);
    key.WriteDateTime("MultiTime", EncodeTime(10, 0));
    key.WriteInteger("TypeMulti", rule.typeMulti);
    for (const auto& [name, value] : rule.integers) {
        key.WriteInteger(name, value);
    }
    if (rule.multiYearly != 0) {
        key.WriteDateTime("MultiYearly", rule.multiYearly);
    }
    EXPECT_EQ(Show(Compute()), Show(rule.expected)) << rule.what;
}

// Asked on Monday 09:00: weekly Friday is the same week, a Saturday-Sunday range starts on
// Saturday, the month's last day is 31 March, and a yearly date stored in 1999 recurs on 1 April
// 2026. Rule 9 gives 0 without raising.
const StoredRule kStoredRules[] = {
    {"daily", 0, {}, 0, Moment(2026, 3, 16, 10, 0)},
    {"weekly", 1, {{"MultiDay", kFriday}}, 0, Moment(2026, 3, 20, 10, 0)},
    {"range",
     2,
     {{"MultiDays1", kSaturday}, {"MultiDays2", kSunday}},
     0,
     Moment(2026, 3, 21, 10, 0)},
    {"monthly", 3, {{"MultiMonthly", kLastDay}}, 0, Moment(2026, 3, 31, 10, 0)},
    {"yearly", 4, {}, Moment(1999, 4, 1), Moment(2026, 4, 1, 10, 0)},
    {"unknown rule", 9, {}, 0, 0},
};
INSTANTIATE_TEST_SUITE_P(Rules, ComputeNextExecutionRules, ::testing::ValuesIn(kStoredRules));

// A required value missing (or of the wrong kind) when the task runs automatically.
struct BrokenSchedule {
    const char* what;
    std::int32_t typeMulti;
    // The value deleted after all of them are written.
    const char* missing;
};

class ComputeNextExecutionBroken : public ComputeNextExecutionTest,
                                   public ::testing::WithParamInterface<BrokenSchedule> {};

TEST_P(ComputeNextExecutionBroken, RaisesStoreError) {
    const BrokenSchedule& broken = GetParam();
    SettingsKey key = TaskKey();
    key.WriteBool("AutomaticEnabled", true);
    key.WriteDateTime("MultiTime", EncodeTime(10, 0));
    key.WriteInteger("TypeMulti", broken.typeMulti);
    // Writes every rule value first, so deleting one leaves exactly that gap.
    for (const char* name : {"MultiDay", "MultiDays1", "MultiDays2", "MultiMonthly"}) {
        key.WriteInteger(name, 0);
    }
    key.WriteDateTime("MultiYearly", Moment(2000, 1, 1));
    key.DeleteValue(broken.missing);
    EXPECT_THROW(Compute(), StoreError) << broken.what;
}

// AutomaticEnabled, MultiTime and TypeMulti are required for every rule; the others only for the
// rule that uses them.
const BrokenSchedule kBrokenSchedules[] = {
    {"no AutomaticEnabled", 0, "AutomaticEnabled"},
    {"no MultiTime", 0, "MultiTime"},
    {"no TypeMulti", 0, "TypeMulti"},
    {"weekly without MultiDay", 1, "MultiDay"},
    {"range without MultiDays1", 2, "MultiDays1"},
    {"range without MultiDays2", 2, "MultiDays2"},
    {"monthly without MultiMonthly", 3, "MultiMonthly"},
    {"yearly without MultiYearly", 4, "MultiYearly"},
};
INSTANTIATE_TEST_SUITE_P(Missing, ComputeNextExecutionBroken,
                         ::testing::ValuesIn(kBrokenSchedules));

// An integer stored where a date-time is read raises an error rather than being converted.
TEST_F(ComputeNextExecutionTest, ValueOfTheWrongKindRaisesStoreError) {
    SettingsKey key = TaskKey();
    key.WriteBool("AutomaticEnabled", true);
    key.WriteInteger("MultiTime", 10);
    key.WriteInteger("TypeMulti", 0);
    EXPECT_THROW(Compute(), StoreError);
}

}  // namespace
}  // namespace quillav
