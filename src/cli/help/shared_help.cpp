/*
 * Builds the help entries that several manuals share, so each path or variable is described in one
 * place. Every entry has syntax false, so a manual page sets its term bold as a whole rather than
 * treating capitals as placeholders.
 */
#include "cli/help/shared_help.h"

namespace quillav::cli {

HelpEntry SettingsFileEntry() {
    return {{"~/.config/KELTRA/Quillaverendorix/settings.db"},
            "Einstellungen, Aufträge und gespeicherte Server, nur für den Benutzer lesbar",
            false};
}

HelpEntry DataFolderEntry() {
    return {{"~/.local/share/KELTRA Software/Quillaverendorix/"},
            "das Protokoll quillav.log und im Unterordner Reports die Berichte (die Werte "
            "AppDataPath und ReportsPath; beim ersten Start festgelegt)",
            false};
}

HelpEntry SettingsVariableEntry() {
    return {{"QUILLAV_SETTINGS"}, "nennt eine andere Einstellungsdatei", false};
}

HelpEntry ConfigHomeEntry() {
    return {{"XDG_CONFIG_HOME"}, "steht an Stelle von ~/.config", false};
}

HelpEntry DataHomeEntry() {
    return {{"XDG_DATA_HOME"}, "steht beim ersten Start an Stelle von ~/.local/share", false};
}

}  // namespace quillav::cli
