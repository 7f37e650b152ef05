/*
 * Opens a new connection after a failed client call, unless the run was cancelled.
 */
#include "sync/reconnect.h"

#include "remote/ftp_session.h"
#include "sync/sync_job.h"

namespace quillav {

bool Reconnect(SyncJob& job) {
    if (job.Cancelled()) {
        return false;
    }
    if (job.session.ConnectWithRetry()) {
        return true;
    }
    // A retry that ended because of a cancel is not recorded as a failed log-in.
    if (!job.Cancelled()) {
        job.loginFailed = true;
    }
    return false;
}

}  // namespace quillav
