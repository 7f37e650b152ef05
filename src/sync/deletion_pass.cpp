#include "sync/deletion_pass.h"

#include <unistd.h>

#include <exception>
#include <string>
#include <vector>

#include "remote/ftp_session.h"
#include "shell/run_state.h"
#include "shell/run_view.h"
#include "sync/sync_job.h"
#include "sync/sync_progress.h"
#include "sync/sync_report.h"

namespace quillav {
namespace {

std::string WithoutTrailingSlash(std::string path) {
    if (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// Below (or at) a remote folder whose listing was incomplete: what lies there may exist on
// the server although the scan did not see it.
bool IsProtected(const SyncJob& job, const std::string& remoteForm) {
    if (job.unreadableFolders.empty()) {
        return false;
    }
    for (std::size_t slash = remoteForm.find('/'); slash != std::string::npos;
         slash = remoteForm.find('/', slash + 1)) {
        if (job.unreadableFolders.count(remoteForm.substr(0, slash + 1)) > 0) {
            return true;
        }
    }
    return false;
}

// On a server that ignores case, "/a/Doc.txt" may be the very file just written as
// "/a/doc.txt".
bool StandsForSource(const SyncJob& job, const std::string& remotePath) {
    return job.sourceRemotePaths.count(remotePath) > 0;
}

bool DeleteRemote(SyncJob& job, const std::string& path, bool folder) {
    try {
        if (folder) {
            job.session.Client().RemoveDir(WithoutTrailingSlash(path));
        } else {
            job.session.Client().Delete(path);
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// A folder only when empty: the filters may have kept files in it out of the run.
bool DeleteLocal(const std::string& path, bool folder) {
    const std::string name = WithoutTrailingSlash(path);
    return (folder ? ::rmdir(name.c_str()) : ::unlink(name.c_str())) == 0;
}

void DeleteSurplus(SyncJob& job, const std::string& path, bool folder) {
    const bool upload = job.settings.upload;
    const std::string remoteForm = upload ? path : RemotePathOf(job.settings.roots, path);
    if (IsProtected(job, remoteForm) || (upload && StandsForSource(job, path))) {
        return;
    }
    job.LetMessagesThrough();
    if (upload ? DeleteRemote(job, path, folder) : DeleteLocal(path, folder)) {
        ReportDeleted(job.state, path);
        return;
    }
    ReportNotDeleted(job.state, path);
    ReportError(job.state, std::string(folder ? "Ordner " : "Datei ") + Quoted(path) +
                               " konnte nicht gelöscht werden");
}

}  // namespace

void RunDeletionPass(SyncJob& job) {
    job.view.SetActualText("Überzählige Dateien/Ordner werden gelöscht...");
    job.view.SetActualProgress(0);
    const bool upload = job.settings.upload;
    const std::vector<std::string> files =
        upload ? job.remoteFiles.Remaining()
               : std::vector<std::string>(job.localFiles.begin(), job.localFiles.end());
    const std::vector<std::string> folders =
        upload ? std::vector<std::string>(job.remoteFolders.begin(), job.remoteFolders.end())
               : std::vector<std::string>(job.localFolders.begin(), job.localFolders.end());
    const std::size_t whole = files.size() + folders.size();
    std::size_t handled = 0;
    job.state.CurrentlyDeleting = true;
    for (const std::string& file : files) {
        if (job.Cancelled()) {
            break;
        }
        DeleteSurplus(job, file, false);
        job.view.SetActualProgress(ProgressPercent(++handled, whole));
        job.LetMessagesThrough();
    }
    // from the last to the first, so that every folder goes before its parent
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
        if (job.Cancelled()) {
            break;
        }
        DeleteSurplus(job, *folder, true);
        job.view.SetActualProgress(ProgressPercent(++handled, whole));
        job.LetMessagesThrough();
    }
    job.state.CurrentlyDeleting = false;
}

}  // namespace quillav
