/*
 * Turns byte counts from the archive writer into window updates. Each file's bytes move the actual
 * bar, throttled by the shared refresh clock, and the running total moves the second half of the
 * total bar whenever its percentage changes. Finished files queue their report lines in the job.
 */
#include "backup/zip_progress.h"

#include <cmath>

#include "backup/backup_job.h"
#include "backup/backup_progress.h"
#include "logging/log_text.h"
#include "remote/ftp_session.h"
#include "shell/run_state.h"
#include "shell/run_view.h"

namespace quillav {

void ZipProgress::FileStarted(const std::string& /*entryName*/, std::uint64_t size) {
    fileSize_ = size;
    fileDone_ = 0;
}

void ZipProgress::BytesRead(std::uint64_t count) {
    // Both counters grow on every call, but the actual bar and the server keep-alive only run when
    // RefreshDue allows it.
    fileDone_ += count;
    doneBytes_ += count;
    if (RefreshDue(job_.state, job_.clock)) {
        job_.session.KeepAlive();
        job_.view.SetActualProgress(BytePercent(fileDone_, fileSize_));
        MarkRefreshed(job_.state, job_.clock);
        job_.LetMessagesThrough();
    }
    ShowTotal();
}

void ZipProgress::FileEnded(const std::string& entryName) {
    job_.pendingSaved.push_back(ReportLabel("Gesichert:") + entryName);
}

// The second half of the total bar; shown when its percentage changes.
void ZipProgress::ShowTotal() {
    const int percent = BytePercent(doneBytes_, totalBytes_);
    if (percent == shownTotal_) {
        return;
    }
    shownTotal_ = percent;
    // The step's 0 to 100 percent is mapped onto 50 to 100 of the total bar: 0 gives 50, 100 gives
    // 100, and 37 gives 68.5, which nearbyint rounds to 68 in the default rounding mode.
    const int bar = static_cast<int>(std::nearbyint((percent + 100) / 200.0 * 100));
    ShowTotalProgress(job_, bar);
}

}  // namespace quillav
