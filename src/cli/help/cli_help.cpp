/*
 * Builds the German help texts of quillav-cli from one static table of commands. CliOverview lists
 * each command's usages and summary, CliCommandHelp shows one command with its details and
 * options, and CliManual nests every command as a subsection with full usage lines. ProgramHelp
 * puts the overview and the manual into the same section order, and the shared option, file,
 * environment and exit-code sections come after the commands.
 */
#include "cli/help/cli_help.h"

#include <utility>

#include "cli/help/shared_help.h"

namespace quillav::cli {
namespace {

constexpr const char* kProgram = "quillav-cli";

const char* const kSummary = "Aufträge von Quillaverendorix ohne Fenster durchführen";

const char* const kDescription =
    "quillav-cli führt die gespeicherten Backup- und Synchronisations-Aufträge ohne Fenster "
    "durch: auf Servern ohne Desktop, zeitgesteuert (cron, systemd-Timer) und in Skripten. "
    "Einstellungen, Aufträge, Berichte und Protokoll sind dieselben wie im Fenster quillav.";

// The order of this list is the order of the commands in the overview and in the manual. Each
// entry gives name, usages, summary, detail paragraphs and options.
std::vector<CommandHelp> MakeCommands() {
    return {
        {"list",
         {"list"},
         "Zeigt alle gespeicherten Aufträge mit nächster und letzter Durchführung.",
         {"Ist noch kein Auftrag gespeichert, sagt der Befehl das und wie einer angelegt wird."},
         {}},
        {"save",
         {"save [--overwrite] [--edit NAME] [--password-stdin] DATEI"},
         "Speichert den Auftrag, den die Auftragsdatei DATEI beschreibt.",
         {"Die Auftragsdatei enthält je Zeile eine Angabe SCHLÜSSEL=WERT. Die Schlüssel sind die "
          "Namen der gespeicherten Werte (z. B. Name, FTPHost, FTPUser, LocalDir, FTPDir), dazu "
          "Kind=Backup oder Kind=Synchronisation; Include, Exclude, Files und Folders dürfen "
          "mehrmals stehen. Zeilen, die mit # oder ; beginnen, sind Kommentare. Nicht genannte "
          "Werte behalten die Vorgaben des Assistenten, und geprüft wird wie dort.",
          "Das FTP-Passwort kann als FTPPass= in der Datei stehen; dann muss die Datei privat "
          "bleiben."},
         {{{"--overwrite"}, "ersetzt einen gespeicherten Auftrag mit derselben Bezeichnung"},
          {{"--edit NAME"},
           "ändert den gespeicherten Auftrag NAME, auch unter einer neuen Bezeichnung; seine "
           "letzte Durchführung bleibt erhalten"},
          {{"--password-stdin"},
           "liest das FTP-Passwort aus der ersten Zeile der Standardeingabe"}}},
        {"options",
         {"options [--password-stdin] [NAME=WERT ...]"},
         "Zeigt die Programmeinstellungen oder ändert die genannten.",
         {"Ohne Angaben zeigt der Befehl alle Einstellungen mit ihren Werten, das "
          "Proxy-Passwort nur als ********. Beispiel: quillav-cli options FTPPort=2121 "
          "ShowReports=2"},
         {{{"NAME=WERT"},
           "setzt die Einstellung NAME auf WERT; die Namen zeigt \"quillav-cli options\""},
          {{"--password-stdin"},
           "liest das Proxy-Passwort (ProxyPassword) aus der ersten Zeile der Standardeingabe; "
           "als Argument wird es nie angenommen, denn jeder Benutzer sieht die Prozessliste"}}},
        {"run",
         {"run sync NAME", "run backup NAME"},
         "Führt den Synchronisations- oder Backup-Auftrag NAME durch.",
         {"Strg+C bricht ab wie \"Abbrechen\" im Fenster; Bericht und Protokoll werden wie dort "
          "geschrieben. An einem Terminal zeigt eine Zeile den Fortschritt. Am Ende steht eine "
          "Zeile mit dem Ergebnis, den Zahlen und dem Pfad des Berichts.",
          "Ein Auftrag, den gerade ein anderes Programm durchführt, wird nicht ein zweites Mal "
          "begonnen (Rückgabewert 3)."},
         {}},
        {"trust",
         {"trust HOST[:PORT] [--fingerprint SHA256]", "trust --list", "trust --remove HOST[:PORT]"},
         "Zeigt das Zertifikat eines FTP-Servers (AUTH TLS) und vertraut ihm nach Rückfrage.",
         {"Gezeigt werden Inhaber, Aussteller, Gültigkeit und SHA-256-Fingerabdruck. Ohne PORT "
          "gilt die Einstellung FTPPort. Einem Zertifikat, das der Zertifikatsspeicher des "
          "Systems bestätigt, muss nicht eigens vertraut werden."},
         {{{"--fingerprint SHA256"},
           "vertraut ohne Rückfrage, wenn der Server ein Zertifikat mit diesem "
           "SHA-256-Fingerabdruck zeigt (64 Hexadezimalziffern, paarweise mit \":\" getrennt "
           "oder ohne); sonst wird nichts gespeichert (Rückgabewert 1)"},
          {{"--list"}, "zeigt die vertrauten Zertifikate"},
          {{"--remove HOST[:PORT]"},
           "vertraut dem gespeicherten Zertifikat des Servers nicht mehr"}}},
    };
}

HelpSection Options() {
    return {"Optionen",
            {},
            {},
            {{{"--help, -h"},
              "zeigt diese Hilfe; \"quillav-cli BEFEHL --help\" zeigt die eines Befehls"},
             {{"--version"}, "zeigt die Programmversion"}},
            {}};
}

// Both entries come from the help shared with the window program, so the two help texts name the
// same files.
HelpSection Files() {
    return {"Dateien", {}, {}, {SettingsFileEntry(), DataFolderEntry()}, {}};
}

HelpSection Environment() {
    return {"Umgebung", {}, {}, {SettingsVariableEntry(), ConfigHomeEntry(), DataHomeEntry()}, {}};
}

HelpSection ExitCodes() {
    // The fields are title, usages, paragraphs, entries and subsections, and only entries is
    // filled here.
    HelpSection codes{"Rückgabewerte", {}, {}, {}, {}};
    codes.entries = {
        {{"0"}, "erfolgreich", false},
        {{"1"}, "Fehler (bei trust: nicht vertraut)", false},
        {{"2"}, "falscher Aufruf", false},
        {{"3"},
         "Durchführung abgebrochen (Abbruch, Login fehlgeschlagen, Zertifikat nicht "
         "vertrauenswürdig, Auftrag läuft bereits)",
         false},
    };
    return codes;
}

// What a command does: its summary, then its details.
std::vector<std::string> CommandText(const CommandHelp& command) {
    // The summary comes first, followed by each detail paragraph in order.
    std::vector<std::string> text{command.summary};
    text.insert(text.end(), command.details.begin(), command.details.end());
    return text;
}

// The help of the whole program around its list of commands.
HelpDocument ProgramHelp(HelpSection description, HelpSection commands) {
    // Sections follow in a fixed order: description, commands, options, files, environment and
    // exit codes.
    return {kProgram,
            kSummary,
            {"BEFEHL [ANGABEN]", "BEFEHL --help", "--help | --version"},
            {std::move(description), std::move(commands), Options(), Files(), Environment(),
             ExitCodes()}};
}

}  // namespace

const std::vector<CommandHelp>& CliCommands() {
    // A function-local static is built once, on the first call, and its initialisation is
    // thread-safe by the language rules; the references and pointers handed out stay valid for the
    // whole program.
    static const std::vector<CommandHelp> commands = MakeCommands();
    return commands;
}

const CommandHelp* FindCliCommand(std::string_view name) {
    for (const CommandHelp& command : CliCommands()) {
        // The match is exact and case-sensitive, and an unknown name returns nullptr.
        if (command.name == name) {
            return &command;
        }
    }
    return nullptr;
}

HelpDocument CliOverview() {
    HelpSection commands{"Befehle", {}, {}, {}, {}};
    for (const CommandHelp& command : CliCommands()) {
        // One entry per command, labelled with all its usage lines and described by the summary
        // alone; details and options appear only in the command's own help.
        commands.entries.push_back({command.usages, command.summary});
    }
    // The description section has an empty title, so the overview shows the description text
    // without a heading.
    return ProgramHelp({"", {}, {kDescription}, {}, {}}, commands);
}

HelpDocument CliCommandHelp(const CommandHelp& command) {
    HelpDocument help{
        kProgram, command.summary, command.usages, {{"", {}, CommandText(command), {}, {}}}};
    // Commands without options, such as list and run, get no "Angaben" section.
    if (!command.options.empty()) {
        help.sections.push_back({"Angaben", {}, {}, command.options, {}});
    }
    return help;
}

HelpDocument CliManual() {
    HelpSection commands{"Befehle", {}, {}, {}, {}};
    for (const CommandHelp& command : CliCommands()) {
        HelpSection part{command.name, {}, CommandText(command), command.options, {}};
        for (const std::string& usage : command.usages) {
            // Manual usages carry the program name in front, unlike those in the overview and in a
            // command's own help.
            part.usages.push_back(std::string(kProgram) + " " + usage);
        }
        commands.subsections.push_back(part);
    }
    HelpDocument manual = ProgramHelp({"Beschreibung", {}, {kDescription}, {}, {}}, commands);
    // Added after ProgramHelp, so it is the last section of the manual.
    manual.sections.push_back({"Siehe auch", {}, {"quillav(1), Ombrelquist(1)"}, {}, {}});
    return manual;
}

}  // namespace quillav::cli
