#include "sync/file_replace.h"

#include "shell/run_state.h"
#include "shell/run_view.h"
#include "sync/checked_transfer.h"
#include "sync/file_times.h"
#include "sync/reconnect.h"
#include "sync/sync_job.h"
#include "sync/sync_report.h"
#include "sync/temporary_name.h"
#include "sync/transfer_target.h"

namespace quillav {
namespace {

// False (with its line) when a partial copy is still there.
bool RemovePartial(SyncJob& job, TransferTarget& target, const std::string& path) {
    if (target.HoldsFile(path) && !target.DeleteFile(path)) {
        ReportError(job.state, FileNotDeletedText(path));
        return false;
    }
    return true;
}

Arrival TryTransfer(TransferTarget& target, FileTransfer& file) {
    return TransferChecked([&] { target.Transfer(file); },
                           [&] { return target.SizeOf(file.destination); }, file.expectedSize,
                           file.arrivedSize);
}

// Sends the transfer to the temporary name and deletes a temporary file an earlier run left
// there; false when that file cannot be deleted.
bool PrepareTemporary(SyncJob& job, TransferTarget& target, FileTransfer& file,
                      bool temporaryAbsent) {
    file.destination = TemporaryNameOf(file.target);
    file.temporary = true;
    if (!temporaryAbsent && target.HoldsFile(file.destination) &&
        !target.DeleteFile(file.destination)) {
        ReportError(job.state, FileNotDeletedText(file.destination));
        ReportNotSaved(job.state, file.source);
        return false;
    }
    return true;
}

// On failure, or when the copy arrived with another size, reconnects and tries once more,
// cleaning up partial and short copies: a short copy must never take the final name.
bool TransferWithRetry(SyncJob& job, TransferTarget& target, FileTransfer& file) {
    if (TryTransfer(target, file) == Arrival::Whole) {
        return true;
    }
    // a partial local file goes at once, also when the user cancelled
    if (!target.NeedsConnection() && !RemovePartial(job, target, file.destination)) {
        return false;
    }
    if (!Reconnect(job)) {
        return false;
    }
    if (target.NeedsConnection() && !RemovePartial(job, target, file.destination)) {
        return false;
    }
    const Arrival second = TryTransfer(target, file);
    if (second == Arrival::Whole) {
        return true;
    }
    RemovePartial(job, target, file.destination);
    if (!job.Cancelled()) {
        ReportError(job.state, second == Arrival::Short ? target.SizesDifferText(file)
                                                        : target.TransferFailedText(file.source));
    }
    return false;
}

// The temporary file takes the final name; when it cannot, it stays (the only complete copy of
// the new content) and so does the old final file.
bool CompleteReplace(SyncJob& job, TransferTarget& target, const FileTransfer& file) {
    if (!target.ReplaceFile(file.destination, file.target)) {
        ReportError(job.state, RenameFailedText(file.target));
        return false;
    }
    if (target.RenameMayLeaveTemporary() && target.HoldsFile(file.destination) &&
        !target.DeleteFile(file.destination)) {
        ReportError(job.state, TemporaryNotDeletedText(file.target));
    }
    return true;
}

}  // namespace

bool DecideReplace(SyncJob& job, TransferTarget& target, FileTransfer& file,
                   const std::string& localFile, bool temporaryAbsent) {
    if (file.remoteTime > 0 && job.settings.skipEqualDates &&
        SameModTime(LocalModTimeOrNone(localFile), file.remoteTime)) {
        return false;
    }
    job.ForgetTargetFile(TemporaryNameOf(file.target));  // never surplus: the run handles it
    return PrepareTemporary(job, target, file, temporaryAbsent);
}

bool TransferAndReplace(SyncJob& job, TransferTarget& target, FileTransfer& file) {
    job.view.SetActualText(target.ProgressText(file.source));
    job.LetMessagesThrough();
    return TransferWithRetry(job, target, file) &&
           (!file.temporary || CompleteReplace(job, target, file));
}

}  // namespace quillav
