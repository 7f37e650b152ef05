#pragma once

#include <string>

namespace quillav {

struct BackupJob;

// An archive problem as the event log keeps it: "Zip-Fehler ermittelt" with the original text.
void LogZipError(BackupJob& job, const std::string& original);

// A message of the archive library about one file: event log, "Fehler:" line.
void ReportZipMessage(BackupJob& job, const std::string& message);
// A file the archive was to take that is not there: event log, "Fehler:" line.
void ReportMissingFile(BackupJob& job, const std::string& file);

// A name that could reach outside the archive: "Fehler:" line (and "Nicht gesichert:" for a
// file).
void ReportUnsafeFile(BackupJob& job, const std::string& remotePath);
void ReportUnsafeFolder(BackupJob& job, const std::string& remotePath);

}  // namespace quillav
