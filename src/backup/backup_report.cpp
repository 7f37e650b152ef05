#include "backup/backup_report.h"

#include "backup/backup_job.h"
#include "logging/event_log.h"
#include "logging/log_text.h"
#include "sync/sync_report.h"

namespace quillav {

void LogZipError(BackupJob& job, const std::string& original) {
    job.eventLog.WriteLog(LogLabel("Programmaktion:") + "Zip-Fehler ermittelt",
                          LogLabel("Originalmeldung:") + original, false, true, false);
}

void ReportZipMessage(BackupJob& job, const std::string& message) {
    LogZipError(job, message);
    ReportError(job.state, message);
}

void ReportMissingFile(BackupJob& job, const std::string& file) {
    const std::string text = "Datei " + Quoted(file) + " nicht gefunden";
    LogZipError(job, text);
    ReportError(job.state, text);
}

void ReportUnsafeFile(BackupJob& job, const std::string& remotePath) {
    ReportError(job.state, "Ungültiger Dateiname " + Quoted(remotePath) + " wird übersprungen");
    ReportNotSaved(job.state, remotePath);
}

void ReportUnsafeFolder(BackupJob& job, const std::string& remotePath) {
    ReportError(job.state, "Ungültiger Ordnername " + Quoted(remotePath) + " wird übersprungen");
}

}  // namespace quillav
