/*
 * Builds the list of remote files and folders a backup saves, then prunes it. The task's files are
 * taken as listed, and its folders are scanned recursively through the path filters, which appends
 * to job.files and fills job.folders and job.unreadableFolders. DropDuplicates and DropUnsafeNames
 * then expect those lists to be filled, and they remove entries with one report line each.
 */
#include "backup/backup_selection.h"

#include <map>
#include <string>
#include <vector>

#include "backup/backup_job.h"
#include "backup/entry_names.h"
#include "remote/ftp_client.h"
#include "remote/tree_scanner.h"
#include "shell/run_state.h"
#include "shell/run_view.h"
#include "store/task_records.h"
#include "sync/sync_report.h"

namespace quillav {
namespace {

void ScanSelectedFolders(BackupJob& job, const std::vector<std::string>& selected) {
    ScanContext scan{job.state, job.view, job.session};
    RemotePathSet folders;
    for (const std::string& folder : selected) {
        // A cancel stops before the next folder, and folders already scanned stay in the lists.
        if (job.Cancelled()) {
            break;
        }
        if (!ScanRemoteFolder(folder, true, job.files, &folders, job.unreadableFolders, job.filters,
                              scan) &&
            !job.Cancelled()) {
            ReportError(job.state,
                        "Ordnerinhalt von " + Quoted(folder) + " konnte nicht gelesen werden");
            job.unreadableFolders.insert(folder);
        }
    }
    // The collected set becomes the folder list in the set's own order.
    job.folders.assign(folders.begin(), folders.end());
}

// Two paths that would become one entry: the same name apart from case, or the same name in
// UTF-8 and in Windows-1252.
std::string ArchiveKey(const std::string& path) {
    // A path without an entry name keys on itself, so it is not merged here and DropUnsafeNames
    // removes it later.
    return EntryNameOf(path).value_or(path);
}

// Walks the list from its end, dropping every entry whose name came earlier.
void DropLaterNames(BackupJob& job, std::vector<std::string>& list, const std::string& text) {
    // emplace leaves a key that is already present untouched, so each key maps to the index of its
    // first occurrence.
    std::map<std::string, std::size_t, FoldedLess> first;
    for (std::size_t index = 0; index < list.size(); ++index) {
        first.emplace(ArchiveKey(list[index]), index);
    }
    // Walking backwards keeps the indexes still to visit valid after an erase: with ["x","y","x"]
    // index 2 is erased first, while 1 and 0 map to themselves and stay.
    for (std::size_t index = list.size(); index-- > 0;) {
        if (first.at(ArchiveKey(list[index])) < index) {
            ReportError(job.state, text + Quoted(list[index]) + " ignoriert");
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
        }
        // This keeps the window responsive over long lists.
        job.LetMessagesThrough();
    }
}

}  // namespace

void SelectRemoteEntries(BackupJob& job, const BackupTask& task) {
    // present holds the keys stored for the task; a task without Files leaves job.files unchanged.
    if (task.present.count("Files") != 0) {
        job.view.SetActualText("Dateien werden gescannt...");
        job.LetMessagesThrough();
        job.files = task.files;
    }
    if (task.present.count("Folders") != 0) {
        ScanSelectedFolders(job, task.folders);
    }
}

void DropDuplicates(BackupJob& job) {
    DropLaterNames(job, job.files, "Gleichnamige Datei bereits vorhanden, Datei ");
    DropLaterNames(job, job.folders, "Gleichnamiger Ordner bereits vorhanden, Ordner ");
}

void DropUnsafeNames(BackupJob& job) {
    std::erase_if(job.files, [&job](const std::string& path) {
        // Files must also pass FtpCanSend, while folders need only the entry-name check.
        const bool unsafe = !EntryNameOf(path) || !FtpCanSend(path);
        if (unsafe) {
            ReportInvalidFileName(job.state, path);
        }
        return unsafe;
    });
    std::erase_if(job.folders, [&job](const std::string& path) {
        const bool unsafe = !EntryNameOf(path);
        if (unsafe) {
            ReportInvalidFolderName(job.state, path);
        }
        return unsafe;
    });
}

}  // namespace quillav
