/*
 * Drives a file pass: for each source it clears the per-file display, does no work once cancelled,
 * hands the position to the caller's callback and then advances the total bar, with folders
 * counted first.
 */
#include "sync/file_pass.h"

#include "shell/run_state.h"
#include "shell/run_view.h"
#include "sync/sync_job.h"
#include "sync/sync_progress.h"

namespace quillav {
namespace {

void ResetFileDisplay(SyncJob& job) {
    job.state.FTPSize = -1;
    job.view.SetActualProgress(0);
    job.view.SetActualSpeed("");
    job.LetMessagesThrough();
}

}  // namespace

void RunFilePass(SyncJob& job, const std::vector<std::string>& sources, std::size_t folders,
                 const std::function<void(std::size_t)>& processFile) {
    const std::size_t whole = sources.size() + folders;
    for (std::size_t position = 0; position < sources.size(); ++position) {
        ResetFileDisplay(job);
        if (job.Cancelled()) {
            continue;
        }
        job.view.SetActualText(sources[position] + " wird geprüft...");
        job.LetMessagesThrough();
        processFile(position);
        if (job.loginFailed) {
            return;
        }
        // Folders count before files: with 3 folders and 4 files, the second file reports 5 of 7.
        ShowTotalProgress(job, ProgressPercent(folders + position + 1, whole));
    }
}

}  // namespace quillav
