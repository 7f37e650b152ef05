/*
 * Builds, writes and removes the desktop entry that starts the program at log-on.
 * DesktopExecArgument quotes the path for the Exec key, and AutostartEntryText places it into a
 * fixed entry. WriteAutostartEntry makes the folder and passes the text to ReplaceFileContents.
 * RemoveAutostartEntry throws AutostartError only when a removal fails.
 */
#include "logon_helper/autostart_entry.h"

#include <system_error>

#include "logon_helper/replace_file.h"

namespace quillav::logon {

std::string DesktopExecArgument(const std::string& programPath) {
    std::string quoted = "\"";
    for (const char c : programPath) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            throw AutostartError("Der Programmpfad \"" + programPath + "\" enthält Steuerzeichen.");
        }
        // Example: the path /opt/a$ becomes "/opt/a\\$" in the file text, a backslash becomes
        // four, and % is doubled into the format's literal percent.
        switch (c) {
            case '"':
            case '`':
            case '$':
                quoted += "\\\\";  // the quoting backslash, itself escaped for the string value
                quoted += c;
                break;
            case '\\':
                quoted += "\\\\\\\\";
                break;
            case '%':
                quoted += "%%";
                break;
            default:
                quoted += c;
        }
    }
    return quoted + "\"";
}

std::string AutostartEntryText(const std::string& programPath) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Quillaverendorix\n"
           "Comment=Startet Quillaverendorix bei der Anmeldung\n"
           "Exec=" +
           DesktopExecArgument(programPath) +
           "\n"
           "Icon=quillav\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

void WriteAutostartEntry(const std::filesystem::path& entryFile, const std::string& text) {
    std::error_code ignored;
    // Failure to create the folder is ignored here; the write of the temporary file then fails and
    // ReplaceFileContents throws.
    std::filesystem::create_directories(entryFile.parent_path(), ignored);
    ReplaceFileContents(entryFile, text, "Der Autostart-Eintrag");
}

void RemoveAutostartEntry(const std::filesystem::path& entryFile) {
    std::error_code error;
    // std::filesystem::remove returns false without an error for a missing file, so only a real
    // failure throws.
    std::filesystem::remove(entryFile, error);
    if (error) {
        throw AutostartError("Der Autostart-Eintrag \"" + entryFile.string() +
                             "\" kann nicht entfernt werden.");
    }
}

}  // namespace quillav::logon
