/*
 * Builds the manual-page HelpDocuments of the three programs. The window's and the log-on helper's
 * documents are assembled here from sections of paragraphs and entries. They mix in the shared
 * entries for the settings file, data folder and environment variables. The command-line tool's
 * manual comes from CliManual. ProgramManual picks one by exact name and returns nullopt for any
 * other.
 */
#include "cli/help/program_manuals.h"

#include "cli/help/cli_help.h"
#include "cli/help/shared_help.h"

namespace quillav::cli {
namespace {

HelpDocument WindowManual() {
    // Aggregate order: heading, usages, paragraphs, entries, subsections; the paragraphs are
    // filled in below.
    HelpSection description{"Beschreibung", {}, {}, {}, {}};
    description.paragraphs = {
        "quillav ist das Fenster von Quillaverendorix. Backup-Aufträge laden gewählte Dateien "
        "und Ordner eines FTP-Servers in lokale ZIP-Archive: mehrere Generationen, Voll- oder "
        "Update-Sicherung, auf Wunsch mit AES-256 verschlüsselt, jedes Archiv geprüft. "
        "Synchronisations-Aufträge spiegeln einen Ordnerbaum in eine Richtung, vom Rechner zum "
        "FTP-Server oder vom FTP-Server zum Rechner.",
        "Aufträge werden im Auftrags-Assistenten angelegt, geändert und gelöscht und von Hand "
        "(\"Auftrag durchführen\") oder nach Zeitplan durchgeführt. Jede Durchführung schreibt "
        "einen Bericht, das Protokoll verzeichnet alles.",
        "Je Benutzer läuft ein quillav: ein zweiter Start holt nur das Fenster des ersten nach "
        "vorn. Schließen verbirgt das Fenster im Infobereich der Arbeitsfläche (ohne Infobereich "
        "wird es minimiert); \"Beenden\" beendet das Programm, ebenso SIGTERM.",
        "Solange das Programm läuft, startet der Zeitplaner jeden Auftrag zu seiner Zeit. Eine "
        "verpasste Durchführung wird mit der Einstellung \"Aufträge nachholen\" einmal "
        "nachgeholt. Einen Auftrag, den quillav-cli gerade durchführt, überlässt das Fenster "
        "ihm.",
        "quillav nimmt keine Angaben auf der Befehlszeile entgegen. F1 öffnet die Anleitung.",
    };
    // The shared settings file and data folder come first, then two paths only the window lists.
    HelpSection files{"Dateien", {}, {}, {SettingsFileEntry(), DataFolderEntry()}, {}};
    files.entries.push_back(
        {{"~/.local/share/KELTRA Software/Quillaverendorix/crash.log"},
         "Zeit, Version und Aufrufstapel jedes Absturzes; nie Auftragsdaten oder Passwörter",
         false});
    files.entries.push_back({{"/usr/lib/quillaverendorix/hilfe.pdf"}, "die Anleitung", false});
    return {
        "quillav",
        "Dateien zwischen Rechner und FTP-Servern sichern und abgleichen",
        {""},
        {description, files,
         HelpSection{
             "Umgebung", {}, {}, {SettingsVariableEntry(), ConfigHomeEntry(), DataHomeEntry()}, {}},
         HelpSection{"Siehe auch", {}, {"quillav-cli(1), Ombrelquist(1)"}, {}, {}}}};
}

HelpDocument LogonHelperManual() {
    HelpSection description{"Beschreibung", {}, {}, {}, {}};
    description.paragraphs = {
        "Ombrelquist trägt den Start des Fensters quillav bei der Anmeldung des Benutzers ein "
        "oder entfernt ihn. quillav ruft es auf, wenn die Einstellung \"Automatisch starten\" "
        "umgeschaltet wird. Es liegt im Programmordner /usr/lib/quillaverendorix, nicht im "
        "Suchpfad.",
        "Ohne eine der beiden Angaben ändert Ombrelquist nichts. Die Angabe darf irgendwo in "
        "den Argumenten stehen; /create geht /delete vor.",
    };
    // These entries keep the default syntax=true, so their terms go through RoffSyntax.
    description.entries = {
        {{"/create"},
         "trägt den Start ein, sofern der gespeicherte Wert AutoStart nicht 0 ist: füllt Benutzer "
         "und Befehl in die Aufgabenvorlage quillavtask.xml ein, schreibt den Autostart-Eintrag, "
         "speichert AutoStart=1 und startet quillav"},
        {{"/delete"}, "entfernt den Autostart-Eintrag; fehlt er, ist das kein Fehler"},
    };
    HelpSection files{"Dateien", {}, {}, {}, {}};
    files.entries = {
        {{"~/.config/autostart/Quillaverendorix-BENUTZER.desktop"},
         "der Autostart-Eintrag der Arbeitsfläche",
         false},
        {{"/usr/lib/quillaverendorix/quillavtask.xml"},
         "die Aufgabenvorlage; wo der Programmordner nicht beschreibbar ist, kommt die "
         "ausgefüllte Vorlage nach ~/.config/KELTRA/Quillaverendorix/quillavtask.xml",
         false},
        SettingsFileEntry(),
    };
    HelpSection codes{"Rückgabewerte", {}, {}, {}, {}};
    // Exit codes are names, not syntax, so "0" and "1" are set bold as they stand.
    codes.entries = {
        {{"0"}, "erledigt oder nichts zu tun", false},
        {{"1"}, "Fehler; die Meldung steht in der Fehlerausgabe", false},
    };
    return {"Ombrelquist",
            "den Start von quillav bei der Anmeldung eintragen oder entfernen",
            {"/create", "/delete"},
            {description, files,
             HelpSection{"Umgebung", {}, {}, {SettingsVariableEntry(), ConfigHomeEntry()}, {}},
             codes, HelpSection{"Siehe auch", {}, {"quillav(1), quillav-cli(1)"}, {}, {}}}};
}

}  // namespace

// The comparison is exact and case-sensitive: "ombrelquist" or "Quillav" yields nullopt.
std::optional<HelpDocument> ProgramManual(std::string_view program) {
    if (program == "quillav") {
        return WindowManual();
    }
    if (program == "quillav-cli") {
        return CliManual();
    }
    if (program == "Ombrelquist") {
        return LogonHelperManual();
    }
    return std::nullopt;
}

}  // namespace quillav::cli
