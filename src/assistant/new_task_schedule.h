#pragma once

#include "platform/date_time.h"
#include "store/task_records.h"

namespace quillav {

// The schedule a new task starts with in the assistant, and that a task saved without one
// (quillav-cli save) gets: by hand, daily at 08:00; weekly on Monday; Monday to Friday; on the
// 1st; yearly on the day and month of `today`.
Schedule NewTaskSchedule(DateTime today);

}  // namespace quillav
