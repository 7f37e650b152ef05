#pragma once

#include <ostream>

#include "platform/regional_format.h"
#include "platform/settings_store.h"

namespace quillav::cli {

// Prints every stored task with its next and last run, as the task list shows them; prints
// nothing at all when there is no task.
void ListTasks(SettingsStore& store, const RegionalFormat& format, std::ostream& out);

}  // namespace quillav::cli
