#pragma once

#include <initializer_list>

#include "store/task_records.h"

namespace quillav {

// Values a run cannot do without: when one is missing a StoreError is raised, which ends the
// run through the frame's unexpected-error path.
void RequireTaskValues(const SyncTask& task, std::initializer_list<const char*> names);

}  // namespace quillav
