/*
 * Builds the starting schedule from fixed defaults. Only the yearly date depends on the argument.
 */
#include "assistant/new_task_schedule.h"

#include <cmath>

namespace quillav {

Schedule NewTaskSchedule(DateTime today) {
    Schedule schedule;
    schedule.automaticEnabled = false;
    schedule.typeMulti = 0;
    schedule.multiTime = EncodeTime(8, 0);
    schedule.multiDay = 0;      // Monday
    schedule.multiDays1 = 0;    // Monday
    schedule.multiDays2 = 4;    // to Friday
    schedule.multiMonthly = 0;  // the 1st
    // std::floor drops the fraction of today, so only its whole day is kept.
    schedule.multiYearly = std::floor(today);
    return schedule;
}

}  // namespace quillav
