/*
 * Holds the state one run shares across its passes. ForgetTargetFile takes a file off the target
 * list that matches the run's direction, and the cancel check reads the run state's flag.
 */
#include "sync/sync_job.h"

#include <utility>

#include "shell/run_state.h"
#include "shell/run_view.h"

namespace quillav {

SyncJob::SyncJob(RunState& runState, RunView& runView, FtpSession& ftpSession, std::string task,
                 SyncSettings taskSettings, PathFilterLists filterLists)
    : state(runState),
      view(runView),
      session(ftpSession),
      taskName(std::move(task)),
      settings(std::move(taskSettings)),
      filters(std::move(filterLists)) {}

void SyncJob::ForgetTargetFile(const std::string& path) {
    // The target is the remote list on upload and the local set on download. A path not held there
    // is ignored either way.
    if (settings.upload) {
        remoteFiles.Remove(path);
    } else {
        localFiles.erase(path);
    }
}

bool SyncJob::Cancelled() const {
    return state.ExecutionCancelled;
}

void SyncJob::LetMessagesThrough() {
    view.ProcessMessages();
}

}  // namespace quillav
