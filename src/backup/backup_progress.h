#pragma once

#include <cstdint>

namespace quillav {

class Clock;
struct BackupJob;
struct RunState;

// The total bar, the tray hint (task name and percentage) and a look at the window's messages.
void ShowTotalProgress(BackupJob& job, int percent);

// The window's repaint throttle: true when more than 25 ms have passed since the last refresh
// (or there was none); the caller then refreshes and calls MarkRefreshed.
bool RefreshDue(const RunState& state, const Clock& clock);
void MarkRefreshed(RunState& state, const Clock& clock);

// part / whole × 100 rounded, halves to even; 0 for an empty whole.
int BytePercent(std::uint64_t part, std::uint64_t whole);

}  // namespace quillav
