/*
 * Turns archive failures into two records: an event-log entry with the library's or the program's
 * own text, and a "Fehler:" line in the run report.
 */
#include "backup/backup_report.h"

#include "backup/backup_job.h"
#include "backup/zip_archive.h"
#include "backup/zip_error_text.h"
#include "logging/event_log.h"
#include "logging/log_text.h"
#include "sync/sync_report.h"

namespace quillav {

void LogZipError(BackupJob& job, const std::string& original) {
    job.eventLog.WriteLog(LogLabel("Programmaktion:") + "Zip-Fehler ermittelt",
                          LogLabel("Originalmeldung:") + original, false, true, false);
}

void ReportZipMessage(BackupJob& job, const ZipError& error, const std::string& what) {
    // The event log gets the library's raw message, while the report line gets the German text.
    LogZipError(job, error.what());
    ReportError(job.state, what + ": " + ZipErrorText(error));
}

void ReportMissingFile(BackupJob& job, const std::string& file) {
    const std::string text = "Datei " + Quoted(file) + " nicht gefunden";
    // With no library message, the same text goes into both records.
    LogZipError(job, text);
    ReportError(job.state, text);
}

}  // namespace quillav
