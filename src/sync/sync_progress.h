#pragma once

#include <cstddef>

namespace quillav {

struct SyncJob;

// part / whole × 100, rounded to the nearest integer with halves to even; 0 for an empty whole.
int ProgressPercent(std::size_t part, std::size_t whole);

// The total bar, the tray hint (task name and percentage) and a look at the window's messages.
void ShowTotalProgress(SyncJob& job, int percent);

}  // namespace quillav
