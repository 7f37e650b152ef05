#pragma once

#include <string>

namespace quillav {

class ZipError;
struct BackupJob;

// An archive problem as the event log keeps it: "Zip-Fehler ermittelt" with the original text.
void LogZipError(BackupJob& job, const std::string& original);

// A failure of the archive library about one file or folder: its own message to the event log,
// `what` went wrong (naming the file) with the German text of the failure as "Fehler:" line.
void ReportZipMessage(BackupJob& job, const ZipError& error, const std::string& what);
// A file the archive was to take that is not there: event log, "Fehler:" line.
void ReportMissingFile(BackupJob& job, const std::string& file);

}  // namespace quillav
