#pragma once

#include <array>
#include <string_view>

#include "platform/clock.h"
#include "platform/date_time.h"
#include "platform/settings_store.h"
#include "store/task_records.h"

namespace quillav {

// The week days of a range, index 0 Monday to 6 Sunday; first > last wraps over the weekend.
std::array<bool, 7> FillWeekDays(int first, int last);

// The first moment of the schedule strictly after now, or 0 when the task has none. Moments
// are local wall-clock times; a day is always 24 hours, whatever the clocks do in between.
DateTime NextExecution(const Schedule& schedule, DateTime now);

// Reads the schedule of a task key and computes its next run from the clock's present moment.
// A missing key or a task run by hand gives 0; a missing schedule value of an automatic task
// is a StoreError.
DateTime ComputeNextExecution(SettingsStore& store, const Clock& clock, std::string_view taskName,
                              std::string_view kindKeyName);

}  // namespace quillav
