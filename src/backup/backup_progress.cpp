/*
 * Helpers for the backup window: the total bar with a tray hint, a 25 ms repaint throttle kept in
 * RunState::LastRefresh, and rounded byte percentages.
 */
#include "backup/backup_progress.h"

#include <cmath>
#include <string>

#include "backup/backup_job.h"
#include "platform/clock.h"
#include "shell/run_state.h"
#include "shell/run_view.h"

namespace quillav {
namespace {

constexpr std::uint32_t kRefreshMs = 25;

}  // namespace

void ShowTotalProgress(BackupJob& job, int percent) {
    job.view.SetTotalProgress(percent);
    job.view.SetTrayHint(job.taskName + " (" + std::to_string(percent) + "%)");
    job.LetMessagesThrough();
}

// A LastRefresh of 0 means no refresh has happened yet, so the first call is always due.
bool RefreshDue(const RunState& state, const Clock& clock) {
    return state.LastRefresh == 0 ||
           static_cast<std::uint32_t>(clock.TickCount() - state.LastRefresh) > kRefreshMs;
}

void MarkRefreshed(RunState& state, const Clock& clock) {
    state.LastRefresh = clock.TickCount();
}

int BytePercent(std::uint64_t part, std::uint64_t whole) {
    if (whole == 0) {
        return 0;
    }
    const double exact = static_cast<double>(part) / static_cast<double>(whole) * 100;
    // nearbyint uses the current rounding mode, which by default rounds halves to even: 1 of 8
    // gives 12.5, which becomes 12.
    return static_cast<int>(std::nearbyint(exact));
}

}  // namespace quillav
