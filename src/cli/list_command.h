#pragma once

#include <ostream>

#include "platform/regional_format.h"
#include "platform/settings_store.h"

namespace quillav::cli {

// Prints every stored task with its next and last run, as the task list shows them, or how to
// make the first task when there is none. Values that cannot be read show as "unlesbar" and
// are named on `err`.
void ListTasks(SettingsStore& store, const RegionalFormat& format, std::ostream& out,
               std::ostream& err);

}  // namespace quillav::cli
