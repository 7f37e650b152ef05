/*
 * Puts the run's downloaded temporary files and its folders into the job's working archive.
 * AddDownloadedFiles walks ZipFilesList in order and checks each temporary file first. A readable
 * file goes to AddFile, and a missing one is only reported. An unreadable one raises the skip
 * question, which can repeat the check, skip the file or cancel the run. AddFile removes an entry
 * of the same name before adding the new one, and puts it back if the add throws a ZipError.
 * AddFolderEntries then adds the folders that are not in the archive yet, all with one timestamp.
 */
#include "backup/archive_entries.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>

#include "backup/backup_job.h"
#include "backup/backup_report.h"
#include "backup/entry_names.h"
#include "backup/skip_reason.h"
#include "backup/tracked_file_source.h"
#include "backup/working_archive.h"
#include "platform/clock.h"
#include "remote/ftp_session.h"
#include "shell/program_options.h"
#include "shell/run_state.h"
#include "shell/run_view.h"
#include "sync/sync_report.h"

namespace quillav {
namespace {

enum class TempFileState { Readable, Missing, Unreadable };

struct TempFileCheck {
    TempFileState state;
    // Set only for Readable; the archive entry takes it as its time.
    std::time_t modified = 0;
};

// Whether the archive can take the file: a regular file that opens for reading.
TempFileCheck CheckTempFile(const std::string& path) {
    // stat comes before open so that ENOENT can be told apart from other failures: ENOENT means
    // Missing, and any other errno, such as EACCES, means Unreadable.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return {errno == ENOENT ? TempFileState::Missing : TempFileState::Unreadable};
    }
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return {TempFileState::Unreadable};
    }
    // fstat on the descriptor that was opened, so the type and time belong to that file, even if
    // the path changed after the stat above; a directory is Unreadable.
    const bool regular = ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
    ::close(descriptor);
    if (!regular) {
        return {TempFileState::Unreadable};
    }
    return {TempFileState::Readable, info.st_mtime};
}

SkipAnswer AskToSkip(BackupJob& job, const std::string& path) {
    // With PreventErrors no dialog appears, and the file is handled like a manual Ignore: the skip
    // is logged and the file is reported as not saved.
    if (job.options.PreventErrors) {
        return SkipAnswer::Ignore;
    }
    return job.view.AskSkipFile("Die folgende Datei konnte nicht gesichert werden:\r\n\r\n" + path +
                                "\r\r\r\rSoll der Versuch wiederholt werden?");
}

// The skip question for a file that cannot be opened; false when the run is to be cancelled.
// `retry` tells the caller to look at the file again.
bool SkipFile(BackupJob& job, const std::string& path, bool& retry) {
    const SkipAnswer answer = AskToSkip(job, path);
    // A retry logs nothing; the caller checks the file again.
    retry = answer == SkipAnswer::Retry;
    if (retry) {
        return true;
    }
    LogZipError(job, "Datei " + Quoted(path) + " übersprungen (SkipReason: " +
                         std::to_string(static_cast<int>(SkipReason::FileOpenError)) + ")");
    // Abort logs the skip, cancels the run and makes the caller stop adding files.
    if (answer == SkipAnswer::Abort) {
        job.session.CancelRun();  // as the cancel button does
        return false;
    }
    ReportNotSaved(job.state, path);
    return true;
}

// The entry replaces one of the same name, which goes only now that the new one can come.
void AddFile(BackupJob& job, const ZipFile& file, const std::string& path, std::time_t modified,
             ZipFileEvents& events) {
    ZipArchive& zip = job.archive->Zip();
    // Looked up before the try so that the catch can restore the same entry.
    const auto old = zip.Locate(file.entryName);
    try {
        if (old) {
            zip.Delete(*old);
        }
        zip.AddFile(file.entryName, CreateTrackedFileSource(path, file.entryName, events), modified,
                    job.aesKeys.get());
    } catch (const ZipError& error) {
        // On failure the previous version stays in the archive, so an update does not lose the
        // file.
        if (old) {
            zip.Restore(*old);
        }
        ReportZipMessage(
            job, error,
            "Datei " + Quoted(file.entryName) + " konnte nicht ins Backup aufgenommen werden");
        ReportNotSaved(job.state, file.entryName);
    }
}

// False when the run is to be cancelled.
bool AddDownloadedFile(BackupJob& job, const ZipFile& file, ZipFileEvents& events) {
    const std::string path = job.tempFolder + file.tempName;
    // Repeats only when the answer was Retry; every other outcome returns.
    for (;;) {
        const TempFileCheck check = CheckTempFile(path);
        if (check.state == TempFileState::Readable) {
            AddFile(job, file, path, check.modified, events);
            return true;
        }
        if (check.state == TempFileState::Missing) {
            ReportMissingFile(job, path);
            return true;
        }
        bool retry = false;
        if (!SkipFile(job, path, retry)) {
            return false;
        }
        if (!retry) {
            return true;
        }
    }
}

}  // namespace

void AddDownloadedFiles(BackupJob& job, ZipFileEvents& events) {
    for (const ZipFile& file : job.zipFilesList) {
        // Stops at a requested cancel and also at a cancel flagged elsewhere during the add.
        if (!AddDownloadedFile(job, file, events) || job.Cancelled()) {
            return;
        }
    }
}

void AddFolderEntries(BackupJob& job) {
    ZipArchive& zip = job.archive->Zip();
    // One timestamp, taken from the job's clock, for every folder entry of this run.
    const std::time_t now =
        std::chrono::system_clock::to_time_t(SystemTimeFromLocalDateTime(job.clock.Now()));
    for (const std::string& folder : job.folders) {
        // A folder with no entry name gives an empty name and is skipped; so is a folder already
        // in the archive, so an update adds no second entry.
        const std::string name = EntryNameOf(folder).value_or("");
        if (name.empty() || zip.Locate(name)) {
            continue;
        }
        try {
            zip.AddFolder(name, now);
        } catch (const ZipError& error) {
            ReportZipMessage(
                job, error,
                "Ordner " + Quoted(name) + " konnte nicht ins Backup aufgenommen werden");
        }
    }
}

}  // namespace quillav
