#pragma once

#include <string>

namespace quillav {

struct RunState;

// The report lines a synchronisation adds; every "Fehler:" line also marks the run as having
// had errors.
void ReportError(RunState& state, const std::string& text);
void ReportNotSaved(RunState& state, const std::string& sourcePath);
void ReportNotDeleted(RunState& state, const std::string& targetPath);
void ReportDeleted(RunState& state, const std::string& targetPath);
void ReportUploaded(RunState& state, const std::string& localPath);
void ReportDownloaded(RunState& state, const std::string& remotePath);
// A name the run passes over: a remote name that could lead out of the local root or the
// archive, or a name (remote, or local on its way up) that cannot go into an FTP command:
// "Fehler:" line, and for a file its "Nicht gesichert:" line. Control characters in the name
// (a NUL, a line feed) are shown as \xHH escapes, so the report shows the whole name and stays
// plain text.
void ReportInvalidFileName(RunState& state, const std::string& path);
void ReportInvalidFolderName(RunState& state, const std::string& path);

// The texts after "Fehler:" that both passes use.
std::string Quoted(const std::string& path);
std::string FileNotDeletedText(const std::string& path);
std::string RenameFailedText(const std::string& finalPath);
std::string TemporaryNotDeletedText(const std::string& finalPath);
std::string SizeUnknownText(const std::string& path);
std::string TimeNotSetText(const std::string& path);
// `first` and `second` in the order the report names them; `direction` "Upload" or "Download".
std::string SizesDifferText(const std::string& first, const std::string& second,
                            const std::string& direction);

}  // namespace quillav
