/*
 * Update mode's removal of archive entries whose remote file or folder the run no longer saw.
 * FindVanished compares each entry name, given a leading "/", with the run's file and folder lists
 * without regard to case, and keeps entries that an unreadable folder may still cover.
 * DeleteVanished deletes them one by one in the working archive, queues a "Gelöscht:" line for
 * each, and reports once if any deletion failed. Any exception while opening or scanning switches
 * the run to a full archive.
 */
#include "backup/vanished_entries.h"

#include <algorithm>
#include <exception>
#include <set>
#include <string>
#include <vector>

#include "backup/backup_job.h"
#include "backup/working_archive.h"
#include "logging/log_text.h"
#include "remote/path_sets.h"
#include "shell/run_state.h"
#include "store/task_store.h"
#include "sync/sync_report.h"

namespace quillav {
namespace {

using FoldedSet = std::set<std::string, FoldedLess>;

// Compares character pairs with CompareFolded, so "Foo" is found in "/a/foo/b". An empty `part`
// matches at once, because std::search then returns the start.
bool ContainsFolded(std::string_view text, std::string_view part) {
    const auto found =
        std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
            return CompareFolded({&a, 1}, {&b, 1}) == 0;
        });
    return found != text.end();
}

// An entry below a folder that could not be read may well still exist: it stays. The folder
// may occur anywhere in the entry's path.
bool BelowUnreadableFolder(BackupJob& job, const std::string& remotePath) {
    for (const std::string& folder : job.unreadableFolders) {
        // Example: folder "/x/" keeps the entry "/a/x/b.txt" as well as "/x/b.txt".
        if (ContainsFolded(remotePath, folder)) {
            return true;
        }
        job.LetMessagesThrough();
    }
    return false;
}

struct Vanished {
    std::uint64_t index;
    std::string name;
};

std::vector<Vanished> FindVanished(BackupJob& job, const ZipArchive& zip) {
    const FoldedSet files(job.files.begin(), job.files.end());
    const FoldedSet folders(job.folders.begin(), job.folders.end());
    std::vector<Vanished> vanished;
    // Indexes for which EntryName gives no name are skipped.
    for (std::uint64_t index = 0; index < zip.Slots(); ++index) {
        const auto name = zip.EntryName(index);
        if (name) {
            // Entry names carry no leading slash, the run's paths do: "docs/a.txt" is looked up as
            // "/docs/a.txt".
            const std::string remotePath = "/" + *name;
            // A trailing slash marks a folder entry, which is looked up among the folders only.
            const bool isFolder = !name->empty() && name->back() == '/';
            const bool found = (isFolder ? folders : files).count(remotePath) != 0;
            if (!found && !BelowUnreadableFolder(job, remotePath)) {
                vanished.push_back({index, *name});
            }
        }
        job.LetMessagesThrough();
    }
    return vanished;
}

void DeleteVanished(BackupJob& job, ZipArchive& zip, const std::vector<Vanished>& vanished) {
    std::size_t deleted = 0;
    for (const Vanished& entry : vanished) {
        try {
            // A failed deletion is swallowed so the rest still go; the count below tells that some
            // failed.
            zip.Delete(entry.index);
            ++deleted;
            // The line is only queued: it is shown once the updated archive has replaced the old
            // one.
            job.pendingDeleted.push_back(ReportLabel("Gelöscht:") + entry.name);
        } catch (const std::exception&) {
        }
    }
    if (deleted != vanished.size()) {
        ReportError(job.state,
                    "Einige nicht mehr existierende Dateien/Ordner konnten nicht aus "
                    "Backup entfernt werden");
    }
}

// The archive cannot be updated: a new full archive takes its place at the end of the run.
void FallBackToFullArchive(BackupJob& job) {
    ReportError(job.state, "Backup konnte nicht aktualisiert werden, neues Backup erstellt");
    // Destroying the WorkingArchive before commit removes its working file.
    job.archive.reset();
    // The queued "Gelöscht:" lines no longer apply to the new full archive.
    job.pendingDeleted.clear();
    job.plan.fullMode = true;
    job.store.SetCombinedExec(job.taskName, 0);
}

}  // namespace

void RemoveVanishedEntries(BackupJob& job) {
    try {
        job.archive = WorkingArchive::ForUpdate(job.plan.path);
        // Set only once the archive has opened; it is cleared below on both the normal and the
        // fallback path.
        job.state.CurrentlyDeleting = true;
        ZipArchive& zip = job.archive->Zip();
        DeleteVanished(job, zip, FindVanished(job, zip));
    } catch (const std::exception&) {
        FallBackToFullArchive(job);
    }
    job.state.CurrentlyDeleting = false;
}

}  // namespace quillav
