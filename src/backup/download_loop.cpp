#include "backup/download_loop.h"

#include <chrono>
#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>

#include "backup/backup_job.h"
#include "backup/backup_progress.h"
#include "backup/entry_names.h"
#include "backup/temp_files.h"
#include "backup/working_archive.h"
#include "platform/local_files.h"
#include "remote/ftp_session.h"
#include "shell/run_state.h"
#include "shell/run_view.h"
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
    std::string remotePath;
    std::string entryName;
    DateTime remoteTime = 0;
    bool changed = true;
    bool notSaved = false;
};

void ReadRemoteTime(BackupJob& job, FileToSave& file) {
    FtpClient& client = job.session.Client();
    const auto time = CallWithReconnect(job, [&] { return client.FileDate(file.remotePath); });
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

// False when the file could not be downloaded (the reason is reported); true also when the
// run was cancelled or lost its log-in meanwhile.
bool Download(BackupJob& job, const FileToSave& file, const std::string& target) {
    FtpClient& client = job.session.Client();
    try {
        client.Get(file.remotePath, target);
        return true;
    } catch (const std::exception&) {
        if (job.Cancelled()) {
            return true;
        }
    }
    if (!ConnectAgain(job)) {
        return true;
    }
    try {
        client.Get(file.remotePath, target);
        return true;
    } catch (const std::exception&) {
    }
    if (job.Cancelled()) {
        return true;
    }
    ReportError(job.state,
                "Datei " + Quoted(file.remotePath) + " konnte nicht heruntergeladen werden");
    return false;
}

// The downloaded file goes into the archive; its size is checked and it takes the remote time.
void TakeDownloaded(BackupJob& job, const FileToSave& file, const std::string& tempName,
                    const std::string& target) {
    ++job.tempCounter;
    job.zipFilesList.push_back({tempName, file.entryName});
    if (job.state.FTPSize >= 0 && GetLocalFileSize(target) != job.state.FTPSize) {
        ReportError(job.state, "Dateigrößen von " + Quoted(file.remotePath) +
                                   " nach Download nicht identisch");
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
    std::error_code ignored;  // what a failed attempt left behind
    std::filesystem::remove(target, ignored);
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
void SaveFile(BackupJob& job, FileToSave& file) {
    if (file.entryName.empty() || file.entryName.back() == '/') {
        return;  // a folder, not a file
    }
    job.view.SetActualText("Datei " + Quoted(file.remotePath) + " wird geprüft...");
    job.LetMessagesThrough();
    ReadRemoteTime(job, file);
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
    const std::size_t count = job.files.size();
    for (std::size_t index = 0; index < count; ++index) {
        ResetFileDisplay(job);
        if (job.Cancelled()) {
            break;
        }
        FileToSave file;
        file.remotePath = job.files[index];
        file.entryName = EntryNameOf(file.remotePath).value_or("");
        SaveFile(job, file);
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
