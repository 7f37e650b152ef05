#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/run_lock.h"
#include "scheduling/task_run_lock.h"
#include "store/task_records.h"

namespace quillav {

// The run locks of every named task of a kind, so that none of them starts while a save
// replaces it. When one is held elsewhere (a run in progress), `busy` receives its name and
// nothing stays locked.
std::optional<std::vector<RunLock>> LockTasks(const std::filesystem::path& folder, TaskKind kind,
                                              const std::vector<std::string>& names,
                                              std::string& busy);

}  // namespace quillav
