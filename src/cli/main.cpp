// quillav-cli: the stored tasks without the window, for servers without a desktop, timers and
// scripts. Same store, same engine as the window.

#include <cstring>
#include <exception>
#include <iostream>
#include <string_view>
#include <vector>

#include "cli/cli_output.h"
#include "cli/list_command.h"
#include "cli/options_command.h"
#include "cli/run_command.h"
#include "cli/save_command.h"
#include "cli/trust_command.h"
#include "platform/regional_format.h"
#include "platform/settings_store.h"
#include "shell/program_version.h"

namespace {

using namespace quillav;

constexpr std::string_view kHelp =
    "Aufruf: quillav-cli BEFEHL\n"
    "\n"
    "Befehle:\n"
    "  list         zeigt alle gespeicherten Aufträge mit nächster und letzter Durchführung\n"
    "  save [--overwrite] [--edit NAME] [--password-stdin] DATEI\n"
    "               speichert den Auftrag, den die Auftragsdatei beschreibt (Schlüssel=Wert je\n"
    "               Zeile, die Namen der gespeicherten Werte; Kind=Backup|Synchronisation);\n"
    "               --password-stdin liest das FTP-Passwort aus der ersten Eingabezeile\n"
    "  options [--password-stdin] [NAME=WERT ...]\n"
    "               zeigt die Programmeinstellungen oder ändert die genannten\n"
    "               (z. B. FTPPort=2121 ShowReports=2); das Proxy-Passwort (ProxyPassword)\n"
    "               nur mit --password-stdin aus der ersten Eingabezeile, nie als Argument\n"
    "  run sync NAME | run backup NAME\n"
    "               führt den Synchronisations- oder Backup-Auftrag NAME durch (Strg+C bricht\n"
    "               ab wie \"Abbrechen\"; Bericht und Protokoll wie im Fenster). Am Ende steht\n"
    "               eine Zeile mit dem Ergebnis, den Zahlen und dem Pfad des Berichts\n"
    "  trust HOST[:PORT] [--fingerprint SHA256]\n"
    "               zeigt das Zertifikat des Servers (AUTH TLS) und vertraut ihm nach\n"
    "               Rückfrage, mit --fingerprint ohne Rückfrage, wenn der Fingerabdruck passt\n"
    "               (ohne PORT gilt die Einstellung FTPPort)\n"
    "  trust --list | trust --remove HOST[:PORT]\n"
    "               zeigt die vertrauten Zertifikate oder entfernt eines\n"
    "  --help       zeigt diese Hilfe\n"
    "  --version    zeigt die Programmversion\n"
    "\n"
    "Einstellungen: ~/.config/KELTRA/Quillaverendorix/settings.db\n"
    "(die Umgebungsvariable QUILLAV_SETTINGS nennt eine andere Datei).\n"
    "\n"
    "Rückgabewerte: 0 erfolgreich, 1 Fehler (bei trust: nicht vertraut), 2 falscher Aufruf,\n"
    "3 Durchführung abgebrochen (Abbruch, Login fehlgeschlagen, Zertifikat nicht\n"
    "vertrauenswürdig, Auftrag läuft bereits).\n";

int Usage(std::string_view problem) {
    std::cerr << "quillav-cli: " << problem << "\n"
              << "Mit \"quillav-cli --help\" werden alle Befehle angezeigt.\n";
    return cli::kExitUsage;
}

int RunList(int argc) {
    if (argc != 2) {
        return Usage("\"list\" erwartet keine weiteren Angaben.");
    }
    SettingsStore store(SettingsStore::DefaultFile());
    const RegionalFormat format;
    cli::ListTasks(store, format, std::cout, std::cerr);
    return cli::kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return Usage("Es wurde kein Befehl angegeben.");
    }
    const std::string_view command = argv[1];
    try {
        if (command == "--help" || command == "-h") {
            std::cout << kHelp;
            return cli::kExitOk;
        }
        if (command == "--version") {
            std::cout << "Quillaverendorix " << VersionText(GetProgramVersion()) << "\n";
            return cli::kExitOk;
        }
        if (command == "list") {
            return RunList(argc);
        }
        if (command == "options") {
            return cli::OptionsCommand(std::vector<std::string>(argv + 2, argv + argc), std::cin,
                                       std::cout, std::cerr);
        }
        if (command == "run") {
            return cli::RunCommand(std::vector<std::string>(argv + 2, argv + argc), std::cout,
                                   std::cerr);
        }
        if (command == "trust") {
            return cli::TrustCommand(std::vector<std::string>(argv + 2, argv + argc), std::cin,
                                     std::cout, std::cerr);
        }
        if (command == "save") {
            return cli::SaveCommand(std::vector<std::string>(argv + 2, argv + argc), std::cin,
                                    std::cout, std::cerr);
        }
        return Usage("Unbekannter Befehl \"" + std::string(command) + "\".");
    } catch (const std::exception& error) {
        std::cerr << "quillav-cli: " << error.what() << "\n";
        return cli::kExitFailed;
    }
}
