#include "scheduling/next_execution.h"

#include <optional>

namespace quillav {
namespace {

// The stored "TypeMulti" numbers.
enum Rule : std::int32_t { kDaily = 0, kWeekly = 1, kWeekDayRange = 2, kMonthly = 3, kYearly = 4 };

constexpr int kFirstWeekDay = 0;
constexpr int kLastWeekDay = 6;
constexpr int kLastDayOfMonth = 32;  // "MultiMonthly" 31 ("Letzten") plus one
constexpr int kPeriodsAhead = 12;    // how many months or years a rule looks ahead

struct Today {
    DateTime now;
    CivilDate date;
    DateTime timeOfDay;  // hour and minute of the schedule, seconds 0

    DateTime At(int year, int month, int day) const {
        return EncodeDate(year, month, day) + timeOfDay;
    }
};

// The first day from today on whose week day is set and whose moment at the schedule's time
// lies after now. A week and a day cover every set week day, today's included.
DateTime FirstOnWeekDays(const Today& today, const std::array<bool, 7>& weekDays) {
    const DateTime t0 = DateOf(today.now) + today.timeOfDay;
    for (int offset = 0; offset <= 7; ++offset) {
        const DateTime candidate = t0 + offset;
        if (weekDays[DayOfTheWeek(candidate) - 1] && today.now < candidate) {
            return candidate;
        }
    }
    return 0;
}

// The first of the current and the following periods (months, years) whose moment exists
// and lies after now; candidate(i) gives the moment i periods on, or none when the period
// lacks the day.
template <typename Candidate>
DateTime FirstInPeriods(const Today& today, Candidate candidate) {
    for (int offset = 0; offset <= kPeriodsAhead; ++offset) {
        const std::optional<DateTime> moment = candidate(offset);
        if (moment && today.now < *moment) {
            return *moment;
        }
    }
    return 0;
}

DateTime Monthly(const Today& today, std::int32_t multiMonthly) {
    // Checked before adding one: the stored number may be anything, INT32_MAX included.
    if (multiMonthly < 0 || multiMonthly >= kLastDayOfMonth) {
        return 0;
    }
    const int day = multiMonthly + 1;
    return FirstInPeriods(today, [&](int offset) -> std::optional<DateTime> {
        const int monthIndex = today.date.year * 12 + today.date.month - 1 + offset;
        const int year = monthIndex / 12;
        const int month = monthIndex % 12 + 1;
        const int length = DaysInMonth(year, month);
        if (day == kLastDayOfMonth) {
            return today.At(year, month, length);
        }
        if (length < day) {
            return std::nullopt;
        }
        return today.At(year, month, day);
    });
}

DateTime Yearly(const Today& today, DateTime multiYearly) {
    if (!IsValidDateTime(multiYearly)) {
        return 0;
    }
    const CivilDate wanted = DecodeDate(multiYearly);
    return FirstInPeriods(today, [&](int offset) -> std::optional<DateTime> {
        const int year = today.date.year + offset;
        if (DaysInMonth(year, wanted.month) < wanted.day) {
            return std::nullopt;
        }
        return today.At(year, wanted.month, wanted.day);
    });
}

}  // namespace

std::array<bool, 7> FillWeekDays(int first, int last) {
    std::array<bool, 7> weekDays{};
    for (int day = kFirstWeekDay; day <= kLastWeekDay; ++day) {
        weekDays[static_cast<std::size_t>(day)] =
            first <= last ? day >= first && day <= last : day >= first || day <= last;
    }
    return weekDays;
}

DateTime NextExecution(const Schedule& schedule, DateTime now) {
    // A stored time that is no moment gives no schedule rather than a made-up one.
    if (!schedule.automaticEnabled || !IsValidDateTime(schedule.multiTime)) {
        return 0;
    }
    const CivilTime time = DecodeTime(schedule.multiTime);
    const Today today{now, DecodeDate(now), EncodeTime(time.hour, time.minute)};
    switch (schedule.typeMulti) {
        case kDaily:
            return FirstOnWeekDays(today, FillWeekDays(kFirstWeekDay, kLastWeekDay));
        case kWeekly:
            return FirstOnWeekDays(today, FillWeekDays(schedule.multiDay, schedule.multiDay));
        case kWeekDayRange:
            return FirstOnWeekDays(today, FillWeekDays(schedule.multiDays1, schedule.multiDays2));
        case kMonthly:
            return Monthly(today, schedule.multiMonthly);
        case kYearly:
            return Yearly(today, schedule.multiYearly);
        default:
            return 0;
    }
}

DateTime ComputeNextExecution(SettingsStore& store, const Clock& clock, std::string_view taskName,
                              std::string_view kindKeyName) {
    const std::optional<SettingsKey> key =
        store.OpenKey(JoinKeyPath(JoinKeyPath(kProductKey, kindKeyName), taskName));
    if (!key) {
        return 0;
    }
    Schedule schedule;
    schedule.automaticEnabled = key->ReadBool("AutomaticEnabled");
    if (!schedule.automaticEnabled) {
        return 0;
    }
    schedule.multiTime = key->ReadDateTime("MultiTime");
    schedule.typeMulti = key->ReadInteger("TypeMulti");
    // Only the rule in force is read: the values of the others need not be there.
    switch (schedule.typeMulti) {
        case kWeekly:
            schedule.multiDay = key->ReadInteger("MultiDay");
            break;
        case kWeekDayRange:
            schedule.multiDays1 = key->ReadInteger("MultiDays1");
            schedule.multiDays2 = key->ReadInteger("MultiDays2");
            break;
        case kMonthly:
            schedule.multiMonthly = key->ReadInteger("MultiMonthly");
            break;
        case kYearly:
            schedule.multiYearly = key->ReadDateTime("MultiYearly");
            break;
        default:
            break;
    }
    return NextExecution(schedule, clock.Now());
}

}  // namespace quillav
