#include "backup/archive_update.h"

#include <algorithm>
#include <exception>
#include <set>
#include <string>
#include <vector>

#include "backup/archive_sealing.h"
#include "backup/archive_verify.h"
#include "backup/backup_job.h"
#include "backup/entry_names.h"
#include "backup/working_archive.h"
#include "logging/log_text.h"
#include "remote/path_sets.h"
#include "shell/run_state.h"
#include "shell/run_view.h"
#include "store/task_store.h"
#include "sync/sync_report.h"

namespace quillav {
namespace {

using FoldedSet = std::set<std::string, FoldedLess>;

bool ContainsFolded(std::string_view text, std::string_view part) {
    const auto found =
        std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
            return CompareFolded({&a, 1}, {&b, 1}) == 0;
        });
    return found != text.end();
}

// The remote paths as the archive names them, with their leading "/".
template <typename Paths>
std::vector<std::string> AsArchived(const Paths& paths) {
    std::vector<std::string> archived;
    archived.reserve(paths.size());
    for (const std::string& path : paths) {
        const auto name = EntryNameOf(path);
        archived.push_back(name ? "/" + *name : path);
    }
    return archived;
}

// An entry below a folder that could not be read may well still exist: it stays. The folder
// may occur anywhere in the entry's path.
bool BelowUnreadableFolder(BackupJob& job, const std::vector<std::string>& unreadable,
                           const std::string& archivedPath) {
    for (const std::string& folder : unreadable) {
        if (ContainsFolded(archivedPath, folder)) {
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
    const auto files = AsArchived(job.files);
    const auto folders = AsArchived(job.folders);
    const FoldedSet fileSet(files.begin(), files.end());
    const FoldedSet folderSet(folders.begin(), folders.end());
    const auto unreadable = AsArchived(job.unreadableFolders);
    std::vector<Vanished> vanished;
    for (std::uint64_t index = 0; index < zip.Slots(); ++index) {
        const auto name = zip.EntryName(index);
        if (name) {
            const std::string archivedPath = "/" + *name;
            const bool isFolder = !name->empty() && name->back() == '/';
            const bool found = (isFolder ? folderSet : fileSet).count(archivedPath) != 0;
            if (!found && !BelowUnreadableFolder(job, unreadable, archivedPath)) {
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
            zip.Delete(entry.index);
            ++deleted;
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

// The archive cannot be updated: a new full archive is made, and the old one is kept as the
// previous generation (or beside the new one) when the new one takes its place.
void FallBackToFullArchive(BackupJob& job) {
    ReportError(job.state, "Backup konnte nicht aktualisiert werden, neues Backup erstellt");
    job.archive.reset();
    job.archiveChecked = false;
    job.pendingDeleted.clear();
    job.plan = KeepingPrevious(job.plan);
    job.store.SetCombinedExec(job.taskName, 0);
    ForgetStoredSeal(job);
}

// An update carries every old entry over unread: they must all open with the task's password
// (or its legacy bytes: such entries get new keys when the archive is written) and pass their
// check now, or the new archive could never be verified.
VerifyResult CheckEveryEntry(BackupJob& job) {
    job.LetMessagesThrough();
    job.legacyEntries.clear();
    VerifyContext context{
        job.state,         job.view, job.clock, job.aesKeys.get(), job.legacyKeys.get(),
        &job.legacyEntries};
    return VerifyArchive(job.archive->WorkingPath(), job.password, context,
                         VerifyScope::FirstProblem);
}

// Bytes that passed the check before with the same password, as their seal shows, need not be
// read entry by entry again; bytes that pass it now get a fresh seal.
VerifyResult CheckArchive(BackupJob& job) {
    job.view.SetActualText("Vorhandenes Backup wird geprüft...");
    job.view.SetActualProgress(0);
    job.LetMessagesThrough();
    const std::string& path = job.archive->WorkingPath();
    switch (CheckStoredSeal(job, path)) {
        case SealMatch::Matches:
            return VerifyResult::Passed;
        case SealMatch::Stopped:
            return VerifyResult::Cancelled;
        case SealMatch::Differs:
            break;
    }
    PendingSeal seal(job, path);
    const VerifyResult result = CheckEveryEntry(job);
    if (result != VerifyResult::Passed || !job.legacyEntries.empty()) {
        return result;  // a seal vouches only for bytes that open with the password itself
    }
    if (!seal.Make()) {
        return VerifyResult::Cancelled;
    }
    seal.Store();
    return VerifyResult::Passed;
}

}  // namespace

void PrepareArchiveUpdate(BackupJob& job) {
    try {
        job.archive = WorkingArchive::ForUpdate(job.plan.path);
    } catch (const std::exception&) {
        FallBackToFullArchive(job);
        return;
    }
    const VerifyResult check = CheckArchive(job);
    if (check == VerifyResult::Cancelled) {
        return;
    }
    if (check == VerifyResult::Failed) {
        FallBackToFullArchive(job);
        return;
    }
    job.archiveChecked = true;
    try {
        job.state.CurrentlyDeleting = true;
        ZipArchive& zip = job.archive->Zip();
        DeleteVanished(job, zip, FindVanished(job, zip));
    } catch (const std::exception&) {
        FallBackToFullArchive(job);
    }
    job.state.CurrentlyDeleting = false;
}

}  // namespace quillav
