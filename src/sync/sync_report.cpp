/*
 * Builds the German report lines and error texts of a synchronisation. Every Report function
 * appends one line to one of the run state's lists. Only ReportError also sets the errors flag,
 * and the invalid-name reports go through it. Names that are reported as invalid have their
 * control bytes escaped first.
 */
#include "sync/sync_report.h"

#include "shell/run_state.h"
#include "sync/temporary_name.h"

namespace quillav {
namespace {

std::string WithControlsEscaped(const std::string& name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string shown;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes below 0x20 and DEL become four visible characters; a line feed (0x0A) is shown as
        // "\x0A". Bytes from 0x80 up pass through unchanged.
        if (byte < 0x20 || byte == 0x7F) {
            shown += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0x0F]};
        } else {
            shown += c;
        }
    }
    return shown;
}

}  // namespace

void ReportError(RunState& state, const std::string& text) {
    // The padding after each label lines up the paths of all report lines in one column.
    state.LogMessages.push_back("Fehler:            " + text);
    state.ErrorsOccured = true;
}

void ReportNotSaved(RunState& state, const std::string& sourcePath) {
    state.ErrorFiles.push_back("Nicht gesichert:   " + sourcePath);
}

void ReportNotDeleted(RunState& state, const std::string& targetPath) {
    state.ErrorFiles.push_back("Nicht gelöscht:    " + targetPath);
}

void ReportDeleted(RunState& state, const std::string& targetPath) {
    state.DeletedFiles.push_back("Gelöscht:          " + targetPath);
}

void ReportUploaded(RunState& state, const std::string& localPath) {
    state.SavedFiles.push_back("Hochgeladen:       " + localPath);
}

void ReportDownloaded(RunState& state, const std::string& remotePath) {
    state.SavedFiles.push_back("Heruntergeladen:   " + remotePath);
}

void ReportInvalidFileName(RunState& state, const std::string& path) {
    const std::string shown = WithControlsEscaped(path);
    ReportError(state, "Ungültiger Dateiname " + Quoted(shown) + " wird übersprungen");
    // The "Nicht gesichert:" line shows the same escaped name as the error line.
    ReportNotSaved(state, shown);
}

void ReportInvalidFolderName(RunState& state, const std::string& path) {
    ReportError(
        state, "Ungültiger Ordnername " + Quoted(WithControlsEscaped(path)) + " wird übersprungen");
}

std::string Quoted(const std::string& path) {
    return "\"" + path + "\"";
}

std::string FileNotDeletedText(const std::string& path) {
    return "Datei " + Quoted(path) + " konnte nicht gelöscht werden";
}

std::string RenameFailedText(const std::string& finalPath) {
    // Both names are shown: the temporary name the data was written to and the final name it could
    // not take.
    return "Datei " + Quoted(TemporaryNameOf(finalPath)) + " konnte nicht nach " +
           Quoted(finalPath) + " umbenannt werden";
}

std::string TemporaryNotDeletedText(const std::string& finalPath) {
    return "Temporäre Datei " + Quoted(TemporaryNameOf(finalPath)) +
           " konnte nicht gelöscht werden";
}

std::string SizeUnknownText(const std::string& path) {
    return "Dateigröße von " + Quoted(path) + " konnte nicht ermittelt werden";
}

std::string TimeNotSetText(const std::string& path) {
    return "Dateidatum von " + Quoted(path) + " konnte nicht gesetzt werden";
}

std::string SizesDifferText(const std::string& first, const std::string& second,
                            const std::string& direction) {
    return "Dateigrößen von " + Quoted(first) + " und " + Quoted(second) + " nach " + direction +
           " nicht identisch";
}

}  // namespace quillav
