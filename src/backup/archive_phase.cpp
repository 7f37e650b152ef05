#include "backup/archive_phase.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include "backup/archive_entries.h"
#include "backup/archive_sealing.h"
#include "backup/archive_verify.h"
#include "backup/backup_job.h"
#include "backup/backup_report.h"
#include "backup/legacy_password.h"
#include "backup/working_archive.h"
#include "backup/zip_error_text.h"
#include "backup/zip_progress.h"
#include "logging/event_log.h"
#include "logging/log_text.h"
#include "logging/run_frame.h"
#include "platform/local_files.h"
#include "shell/run_state.h"
#include "shell/run_view.h"
#include "sync/sync_report.h"

namespace quillav {
namespace {

std::uint64_t DownloadedBytes(const BackupJob& job) {
    std::uint64_t total = 0;
    for (const ZipFile& file : job.zipFilesList) {
        const std::int64_t size = GetLocalFileSize(job.tempFolder + file.tempName);
        total += size > 0 ? static_cast<std::uint64_t>(size) : 0;
    }
    return total;
}

bool Stopped(const BackupJob& job, const RunFrame& frame) {
    return job.Cancelled() || frame.Aborted();
}

void ShowStep(BackupJob& job, const char* text) {
    job.view.SetActualProgress(0);
    job.view.SetActualText(text);
    job.LetMessagesThrough();
}

void OpenArchive(BackupJob& job) {
    if (!job.FullMode()) {
        // replaced entries go one by one, when their new version is added
        ShowStep(job, "Alte Dateien werden aus Backup gelöscht...");
    } else {
        job.archive = WorkingArchive::Fresh(job.plan.path);
    }
}

void HandleZipFailure(BackupJob& job, RunFrame& frame, const ZipError& error) {
    if (error.Cancelled()) {
        job.state.ExecutionCancelled = true;
    } else if (error.OutOfRoom()) {
        frame.SetAborted("Speicherplatz nicht ausreichend");
    } else if (!frame.Aborted()) {
        LogZipError(job, error.what());
        frame.SetAborted("Backup " + Quoted(job.plan.path) +
                         " konnte nicht geschrieben werden: " + ZipErrorText(error));
    }
}

// Writes the working archive. False when it was not written: cancelled, failed (the frame knows
// why), or without a single file. Folder entries alone are no backup: a run whose every
// download failed must not push the last good archive out of its place.
bool WriteArchive(BackupJob& job, RunFrame& frame, ZipProgress& progress) {
    ZipArchive& zip = job.archive->Zip();
    if (!zip.HoldsAFile()) {
        frame.SetAborted("Backup wäre leer und wurde nicht geschrieben");
        return false;
    }
    zip.SetCancelCheck([&job] { return job.state.ExecutionCancelled; });
    try {
        job.archive->Close();
        return true;
    } catch (const ZipError& error) {
        if (progress.failure) {
            std::rethrow_exception(progress.failure);
        }
        HandleZipFailure(job, frame, error);
        return false;
    }
}

// Builds the archive's entries and writes it; false when nothing is to be verified.
bool BuildArchive(BackupJob& job, RunFrame& frame, ZipProgress& progress) {
    try {
        OpenArchive(job);
        ShowStep(job, "Dateien werden gezippt...");
        AddDownloadedFiles(job, progress);
        AddFolderEntries(job);
        RekeyLegacyEntries(job);
    } catch (const ZipError& error) {
        HandleZipFailure(job, frame, error);
        return false;
    }
    return !Stopped(job, frame) && WriteArchive(job, frame, progress);
}

bool Verify(BackupJob& job) {
    job.eventLog.WriteLog(LogLabel("Programmaktion:") + "Verifizierung gestartet", "", false, true,
                          false);
    job.view.SetActualText("Backup wird verifiziert...");
    job.view.SetActualSpeed("");
    job.view.SetActualProgress(0);
    job.LetMessagesThrough();
    VerifyContext context{job.state, job.view, job.clock, job.aesKeys.get()};
    return VerifyArchive(job.archive->WorkingPath(), job.password, context) == VerifyResult::Passed;
}

// An update that could not go on kept its archive aside: only the newest kept copies stay.
void RemoveSurplusKeptCopies(BackupJob& job) {
    for (const std::string& path : SurplusKeptCopies(job.plan.base)) {
        std::error_code error;
        std::filesystem::remove(path, error);
        if (error) {
            ReportError(job.state, "Aufbewahrtes altes Backup " + Quoted(path) +
                                       " konnte nicht gelöscht werden (" + error.message() + ")");
        } else {
            job.state.LogMessages.push_back(ReportLabel("Hinweis:") + "Aufbewahrtes altes Backup " +
                                            Quoted(path) +
                                            " gelöscht (nur die beiden neuesten bleiben)");
        }
    }
}

// The verified archive takes the previous one's place; the lines about it now hold.
void Commit(BackupJob& job, RunFrame& frame) {
    try {
        job.archive->Commit(job.plan);
    } catch (const std::filesystem::filesystem_error& error) {
        frame.SetAborted("Backup konnte nicht nach " + Quoted(job.plan.path) +
                         " umbenannt werden (" + error.code().message() + ")");
        return;
    }
    RunState& state = job.state;
    state.DeletedFiles.insert(state.DeletedFiles.end(), job.pendingDeleted.begin(),
                              job.pendingDeleted.end());
    state.SavedFiles.insert(state.SavedFiles.end(), job.pendingSaved.begin(),
                            job.pendingSaved.end());
    frame.SetBackupTarget(job.plan.path, GetLocalFileSize(job.plan.path));
    if (job.rekeyedEntries > 0) {
        const bool one = job.rekeyedEntries == 1;
        state.LogMessages.push_back(ReportLabel("Hinweis:") + std::to_string(job.rekeyedEntries) +
                                    (one ? " älterer Eintrag" : " ältere Einträge") +
                                    " neu verschlüsselt, damit auch andere ZIP-Programme " +
                                    (one ? "ihn" : "sie") + " mit dem Kennwort öffnen");
    }
    if (job.plan.keepPrevious) {
        RemoveSurplusKeptCopies(job);
    }
}

}  // namespace

void RunArchivePhase(BackupJob& job, RunFrame& frame) {
    job.view.SetActualProgress(0);
    job.LetMessagesThrough();
    // hears the archive's sources until the archive is written
    ZipProgress progress(job, DownloadedBytes(job));
    if (BuildArchive(job, frame, progress) && !Stopped(job, frame)) {
        // an update that wrote nothing leaves the very bytes that were checked before it
        const bool alreadyChecked = job.archiveChecked && !job.archive->Changed();
        PendingSeal seal(job, job.archive->WorkingPath());
        if (alreadyChecked || (Verify(job) && seal.Make())) {
            Commit(job, frame);
            if (!frame.Aborted()) {
                seal.Store();
            }
        } else if (!job.Cancelled()) {
            frame.SetAborted("Verifizierung des Backups fehlgeschlagen");
        }
    }
    job.archive.reset();
}

}  // namespace quillav
