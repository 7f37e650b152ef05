/*
 * Makes the target side's folder tree match the source's before any file moves, walking the source
 * folders one by one in the run's direction. On upload each local folder is mapped to its remote
 * path, recorded as a source path and taken off the remote folder list, then entered or created.
 * Folders created here go into createdFolders. On download each remote folder is mapped to a local
 * path, claimed from the local folder list (possibly by renaming a case variant) and created on
 * disk. Both walks check the cancel flag before each folder and advance the folder bar and the
 * run's total bar after it.
 */
#include "sync/folder_structure_pass.h"

#include <filesystem>
#include <system_error>

#include "remote/ftp_session.h"
#include "shell/run_state.h"
#include "shell/run_view.h"
#include "sync/local_case.h"
#include "sync/make_remote_path.h"
#include "sync/sync_job.h"
#include "sync/sync_progress.h"
#include "sync/sync_report.h"

namespace quillav {
namespace {

void ReportFolderNotCreated(SyncJob& job, const std::string& path) {
    ReportError(job.state, "Ordner " + Quoted(path) + " konnte nicht erstellt werden");
}

void ShowFolderProgress(SyncJob& job, std::size_t position, std::size_t folders,
                        std::size_t files) {
    // The folder bar counts only folders, while the total bar also counts the files still to come.
    // With 3 folders and 7 files, the first folder gives 33% here and 10% on the total bar.
    job.view.SetActualProgress(ProgressPercent(position + 1, folders));
    ShowTotalProgress(job, ProgressPercent(position + 1, folders + files));
}

void MatchRemoteFolder(SyncJob& job, const std::string& localFolder) {
    const std::string remote = RemotePathOf(job.settings.roots, localFolder);
    // The path is recorded and taken off the surplus list before the name check, so a folder
    // skipped as invalid still counts as matched.
    job.sourceRemotePaths.insert(remote);
    job.remoteFolders.erase(remote);
    if (!FtpCanSend(remote)) {
        ReportInvalidFolderName(job.state, localFolder);
        return;
    }
    // A folder that can be entered already exists, so nothing is made and it is not recorded as
    // created.
    if (job.session.EnterFolder(remote)) {
        return;
    }
    bool made = false;
    // `made` is true only when the last level was created now; an existing folder reached after
    // making its parents stays unrecorded.
    if (!MakeRemotePath(job.session, remote, &made)) {
        ReportFolderNotCreated(job, remote);
    } else if (made) {
        // A created folder holds nothing, so files uploaded into it need no remote look-up.
        job.createdFolders.insert(remote);
    }
}

// Local folder paths end in "/", so parent_path strips only that separator: "/l/a/b/" gives
// "/l/a/b", the folder itself.
bool EnsureLocalFolder(const std::string& folder) {
    const std::filesystem::path path = std::filesystem::path(folder).parent_path();
    std::error_code error;
    std::filesystem::create_directories(path, error);
    // Success is judged by is_directory rather than create_directories' return, which is false
    // when the folder already existed.
    return std::filesystem::is_directory(path, error);
}

void MatchLocalFolder(SyncJob& job, const std::string& remoteFolder) {
    const auto local = LocalPathOf(job.settings.roots, remoteFolder);
    if (!local) {
        ReportInvalidFolderName(job.state, remoteFolder);
        return;
    }
    // On download remoteFolders is the list being walked and is never shrunk, so it still holds
    // every remote folder here.
    const auto serverHolds = [&job](const std::string& localPath) {
        return job.remoteFolders.count(RemotePathOf(job.settings.roots, localPath)) > 0;
    };
    const LocalClaim claim = ClaimLocalEntry(job.localFolders, *local, serverHolds);
    // After a case rename on disk, every listed folder and file below the old path now lives under
    // the new one. Both lists are rewritten so later matching finds them under their new name.
    if (claim.renamedFrom) {
        RebaseLocalEntries(job.localFolders, *claim.renamedFrom, *local);
        RebaseLocalEntries(job.localFiles, *claim.renamedFrom, *local);
    }
    if (!EnsureLocalFolder(*local)) {
        ReportFolderNotCreated(job, *local);
    }
}

// Works over either set type. `files` is the other list's size, used only to size the total bar.
template <typename Folders, typename Match>
void WalkSourceFolders(SyncJob& job, const Folders& folders, std::size_t files, Match match) {
    job.view.SetActualText("Ordnerstrukturen werden abgeglichen...");
    job.view.SetActualProgress(0);
    std::size_t position = 0;
    for (const std::string& folder : folders) {
        // A cancel ends the walk before the next folder, without advancing the bars for it.
        if (job.Cancelled()) {
            return;
        }
        match(job, folder);
        ShowFolderProgress(job, position++, folders.size(), files);
    }
}

}  // namespace

// The source side is local on upload and remote on download; the target's folder list is what the
// walk shrinks or fills.
void RunFolderStructurePass(SyncJob& job) {
    if (job.settings.upload) {
        WalkSourceFolders(job, job.localFolders, job.localFiles.size(), MatchRemoteFolder);
    } else {
        WalkSourceFolders(job, job.remoteFolders, job.remoteFiles.Count(), MatchLocalFolder);
    }
}

}  // namespace quillav
