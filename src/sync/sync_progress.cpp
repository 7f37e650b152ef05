/*
 * Turns a part-of-whole count into a rounded percentage and shows it on the total bar and in the
 * tray hint, then lets window messages through.
 */
#include "sync/sync_progress.h"

#include <cmath>
#include <string>

#include "shell/run_view.h"
#include "sync/sync_job.h"

namespace quillav {

int ProgressPercent(std::size_t part, std::size_t whole) {
    if (whole == 0) {
        return 0;
    }
    const double exact = static_cast<double>(part) / static_cast<double>(whole) * 100;
    // Example: 1 of 8 is 12.5 and gives 12; 3 of 8 is 37.5 and gives 38.
    return static_cast<int>(std::nearbyint(exact));  // the default rounding: halves to even
}

void ShowTotalProgress(SyncJob& job, int percent) {
    job.view.SetTotalProgress(percent);
    job.view.SetTrayHint(job.taskName + " (" + std::to_string(percent) + "%)");
    // Each progress update is also where a cancel click can reach the run.
    job.LetMessagesThrough();
}

}  // namespace quillav
