#include "backup/download_loop.h"

#include <chrono>
#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>

#include "backup/aes_key_pool.h"
#include "backup/backup_job.h"
#include "backup/backup_progress.h"
#include "backup/entry_names.h"
#include "backup/temp_files.h"
#include "backup/working_archive.h"
#include "platform/local_files.h"
#include "remote/ftp_session.h"
#include "remote/remote_times_ahead.h"
#include "shell/run_state.h"
#include "shell/run_view.h"
#include "sync/checked_transfer.h"
#include "sync/file_times.h"
#include "sync/sync_progress.h"
#include "sync/sync_report.h"

namespace quillav {
namespace {

// After a failed server call: connects anew; true when connected. A cancelled run tries
// nothing (the user wants it to end); a failed log-in of a run that goes on ends the loop.
bool ConnectAgain(BackupJob& job) {
    if (job.Cancelled()) {
        return false;
    }
    if (job.session.ConnectWithRetry()) {
        return true;
    }
    job.loginFailed = !job.Cancelled();
    return false;
}

// Runs a server call; when it raises, connects again and runs it once more. nullopt when it
// could not be done (job.loginFailed and the cancel flag tell why).
template <typename Call>
auto CallWithReconnect(BackupJob& job, Call call) -> std::optional<decltype(call())> {
    try {
        return call();
    } catch (const std::exception&) {
    }
    if (!ConnectAgain(job)) {
        return std::nullopt;
    }
    try {
        return call();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// One file of the loop.
struct FileToSave {
    std::size_t index = 0;  // in the run's list of files
    std::string remotePath;
    std::string entryName;
    DateTime remoteTime = 0;
    bool changed = true;
    bool notSaved = false;
};

// A file, not a folder, under a name the archive can take.
bool IsFileToSave(const std::string& remotePath) {
    const std::string entryName = EntryNameOf(remotePath).value_or("");
    return !entryName.empty() && entryName.back() != '/';
}

void ReadRemoteTime(BackupJob& job, FileToSave& file, RemoteTimesAhead& times) {
    const auto time = CallWithReconnect(job, [&] {
        return times.TimeOf(file.remotePath,
                            RemoteTimesAhead::Following(job.files, file.index, IsFileToSave));
    });
    if (!time && !job.loginFailed && !job.Cancelled()) {
        ReportError(job.state,
                    "Dateidatum von " + Quoted(file.remotePath) + " konnte nicht ermittelt werden");
    }
    file.remoteTime = time.value_or(0);
}

// Update mode: unchanged when the archive holds the file with a time at most two seconds from
// the server's. A file the archive does not hold is always new, even on a server without times.
void CompareWithArchive(BackupJob& job, FileToSave& file) {
    if (!job.archive) {
        return;
    }
    ZipArchive& zip = job.archive->Zip();
    const auto index = zip.Locate(file.entryName);
    if (!index) {
        return;
    }
    try {
        const DateTime archived = LocalDateTimeFromSystemTime(
            std::chrono::system_clock::from_time_t(zip.EntryTime(*index)));
        file.changed = !SameModTime(file.remoteTime, archived);
    } catch (const std::exception&) {
        if (!job.Cancelled()) {
            ReportError(job.state, "Dateidatum von " + Quoted(file.entryName) +
                                       " konnte nicht ermittelt werden");
        }
    }
}

void ReadExpectedSize(BackupJob& job, const FileToSave& file) {
    FtpClient& client = job.session.Client();
    job.state.FTPSize =
        CallWithReconnect(job, [&] { return client.Size(file.remotePath); }).value_or(-1);
}

// One download into the temporary file, checked against the size the server reported.
Arrival FetchOnce(BackupJob& job, const FileToSave& file, const std::string& target) {
    FtpClient& client = job.session.Client();
    std::int64_t arrived = -1;
    return TransferChecked([&] { client.Get(file.remotePath, target); },
                           [&] { return GetLocalFileSize(target); }, job.state.FTPSize, arrived);
}

void RemoveQuietly(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

// False when the file could not be downloaded whole (the reason is reported, and a short copy
// is gone: it must not reach the archive with the server's time, or an update would never
// fetch the file again); true also when the run was cancelled or lost its log-in meanwhile.
bool Download(BackupJob& job, const FileToSave& file, const std::string& target) {
    if (FetchOnce(job, file, target) == Arrival::Whole || job.Cancelled() || !ConnectAgain(job)) {
        return true;
    }
    const Arrival second = FetchOnce(job, file, target);
    if (second == Arrival::Whole || job.Cancelled()) {
        return true;
    }
    RemoveQuietly(target);
    ReportError(job.state, second == Arrival::Short ? "Dateigrößen von " + Quoted(file.remotePath) +
                                                          " nach Download nicht identisch"
                                                    : "Datei " + Quoted(file.remotePath) +
                                                          " konnte nicht heruntergeladen werden");
    return false;
}

// The downloaded file goes into the archive and takes the remote time.
void TakeDownloaded(BackupJob& job, const FileToSave& file, const std::string& tempName,
                    const std::string& target) {
    ++job.tempCounter;
    job.zipFilesList.push_back({tempName, file.entryName});
    // its key is derived meanwhile, on a core the download leaves free
    if (job.aesKeys) {
        job.aesKeys->PrepareFresh(job.zipFilesList.size());
    }
    try {
        if (file.remoteTime > 0) {
            SetLocalFileModTime(target, file.remoteTime);
        }
    } catch (const std::exception&) {
        ReportError(job.state, "Dateidatum von " + Quoted(file.remotePath) +
                                   " konnte lokal nicht gesetzt werden");
    }
}

void DownloadToTempFile(BackupJob& job, FileToSave& file) {
    const int number = job.tempCounter + 1;
    const std::string tempName = TempFileName(number);
    const std::string target = job.TempFilePath(number);
    job.view.SetActualText("Datei " + Quoted(file.remotePath) + " wird heruntergeladen...");
    job.view.SetActualProgress(0);
    job.LetMessagesThrough();
    job.tempNamesUsed = std::max(job.tempNamesUsed, number);
    RemoveQuietly(target);  // what a failed attempt left behind
    ReadExpectedSize(job, file);
    if (job.loginFailed || job.Cancelled()) {
        return;
    }
    if (job.state.FTPSize == -1) {
        ReportError(job.state, SizeUnknownText(file.remotePath));
    }
    file.notSaved = !Download(job, file, target);
    if (!job.Cancelled() && !job.loginFailed && !file.notSaved) {
        TakeDownloaded(job, file, tempName, target);
    }
}

// Steps 3 to 8 of one file; the log-in failed when job.loginFailed is set afterwards.
void SaveFile(BackupJob& job, FileToSave& file, RemoteTimesAhead& times) {
    if (!IsFileToSave(file.remotePath)) {
        return;
    }
    job.view.SetActualText("Datei " + Quoted(file.remotePath) + " wird geprüft...");
    job.LetMessagesThrough();
    ReadRemoteTime(job, file, times);
    if (job.loginFailed) {
        return;
    }
    if (!job.FullMode()) {
        CompareWithArchive(job, file);
    }
    if ((job.FullMode() || file.changed) && !job.Cancelled()) {
        DownloadToTempFile(job, file);
    }
}

void ResetFileDisplay(BackupJob& job) {
    job.state.FTPSize = -1;
    job.view.SetActualProgress(0);
    job.view.SetActualSpeed("");
    job.LetMessagesThrough();
}

}  // namespace

void RunDownloadLoop(BackupJob& job) {
    // downloads change no remote file: a time asked ahead still holds when its file comes
    RemoteTimesAhead times(job.session.Client());
    const std::size_t count = job.files.size();
    for (std::size_t index = 0; index < count; ++index) {
        ResetFileDisplay(job);
        if (job.Cancelled()) {
            break;
        }
        FileToSave file;
        file.index = index;
        file.remotePath = job.files[index];
        file.entryName = EntryNameOf(file.remotePath).value_or("");
        SaveFile(job, file, times);
        if (job.loginFailed) {
            break;
        }
        if (file.notSaved) {
            ReportNotSaved(job.state, file.remotePath);
        }
        ShowTotalProgress(job, ProgressPercent(index + 1, 2 * count));
    }
}

}  // namespace quillav
