/*
 * Implements "options". It loads ProgramOptions from the settings store, then either prints every
 * field or applies the arguments in order and saves them. Fields() maps each option name to an
 * OptionField. Its show and set closures, built by Flag, Number and Text, reach the ProgramOptions
 * member through a pointer to member. Nothing is saved unless every argument is accepted.
 */
#include "cli/options_command.h"

#include <charconv>
#include <functional>
#include <istream>
#include <map>
#include <ostream>

#include "cli/cli_output.h"
#include "shell/program_options.h"

namespace quillav::cli {
namespace {

constexpr const char* kPasswordOption = "ProxyPassword";

struct OptionField {
    std::function<std::string(const ProgramOptions&)> show;
    // When set returns false, the member is left unchanged and the caller reports the value as
    // invalid.
    std::function<bool(ProgramOptions&, const std::string&)> set;  // false: value not taken
};

OptionField Flag(bool ProgramOptions::*field) {
    return {[field](const ProgramOptions& o) { return std::string(o.*field ? "1" : "0"); },
            [field](ProgramOptions& o, const std::string& v) {
                // Only the exact strings "0" and "1" are taken; "true" or " 1" are rejected.
                if (v != "0" && v != "1") {
                    return false;
                }
                o.*field = v == "1";
                return true;
            }};
}

OptionField Number(std::int32_t ProgramOptions::*field, int low, int high) {
    return {[field](const ProgramOptions& o) { return std::to_string(o.*field); },
            [field, low, high](ProgramOptions& o, const std::string& v) {
                int number = 0;
                const auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), number);
                // The whole string must parse and the value must lie in [low, high] inclusive. For
                // FTPPort, "8080" passes, "80x" fails the end check, "0" fails low, and a number
                // beyond int sets an error.
                if (error != std::errc() || end != v.data() + v.size() || number < low ||
                    number > high) {
                    return false;
                }
                o.*field = number;
                return true;
            }};
}

OptionField Text(std::string ProgramOptions::*field, bool secret) {
    return {[field, secret](const ProgramOptions& o) {
                // A non-empty secret shows as a fixed mask that hides its length; an empty one
                // shows empty, so an unset password is visible as such.
                return secret && !(o.*field).empty() ? std::string("********") : o.*field;
            },
            [field](ProgramOptions& o, const std::string& v) {
                // Any text is taken, the empty string included, which clears the value.
                o.*field = v;
                return true;
            }};
}

const std::map<std::string, OptionField>& Fields() {
    static const std::map<std::string, OptionField> fields{
        {"AutoStart", Flag(&ProgramOptions::AutoStart)},
        {"StartInvisible", Flag(&ProgramOptions::StartInvisible)},
        {"FetchTasks", Flag(&ProgramOptions::FetchTasks)},
        {"CheckForUpdates", Flag(&ProgramOptions::CheckForUpdates)},
        {"UseProxy", Flag(&ProgramOptions::UseProxy)},
        {"SaveReports", Flag(&ProgramOptions::SaveReports)},
        {"PreventErrors", Flag(&ProgramOptions::PreventErrors)},
        {"FTPPort", Number(&ProgramOptions::FTPPort, 1, 65535)},
        {"FTPTimeout", Number(&ProgramOptions::FTPTimeout, 1000, 600000)},
        {"ProxyPort", Number(&ProgramOptions::ProxyPort, 0, 65535)},
        {"ProxyType", Number(&ProgramOptions::ProxyType, 0, 7)},
        {"ShowReports", Number(&ProgramOptions::ShowReports, 0, 2)},
        {"ProxyServer", Text(&ProgramOptions::ProxyServer, false)},
        {"ProxyUsername", Text(&ProgramOptions::ProxyUsername, false)},
        {"ProxyPassword", Text(&ProgramOptions::ProxyPassword, true)},
    };
    return fields;
}

void ShowOptions(const ProgramOptions& options, std::ostream& out) {
    std::vector<std::vector<std::string>> rows;
    // std::map iterates in key order, so the options print sorted by name, not in table order.
    for (const auto& [name, field] : Fields()) {
        rows.push_back({name, field.show(options)});
    }
    out << FormatColumns(rows);
}

// False (with the message written) when the argument is not a known NAME=VALUE.
bool SetOption(ProgramOptions& options, const std::string& arg, std::ostream& err) {
    const auto equals = arg.find('=');
    // Without '=' the substring is the whole argument and may match a name, so the npos test also
    // rejects a bare "UseProxy".
    const auto field = Fields().find(arg.substr(0, equals));
    if (equals == std::string::npos || field == Fields().end()) {
        err << "quillav-cli options: unbekannte Angabe \"" << arg
            << "\" (erwartet NAME=WERT, NAME wie bei \"quillav-cli options\").\n";
        return false;
    }
    const std::string value = arg.substr(equals + 1);
    // An empty value passes this check, so "ProxyPassword=" clears the stored password.
    if (field->first == kPasswordOption && !value.empty()) {
        err << "quillav-cli options: Das Proxy-Passwort wird nicht als Argument angenommen "
               "(jeder Benutzer sieht es in der Prozessliste); bitte mit --password-stdin über "
               "die Standardeingabe übergeben.\n";
        return false;
    }
    if (!field->second.set(options, value)) {
        err << "quillav-cli options: ungültiger Wert für \"" << field->first << "\".\n";
        return false;
    }
    return true;
}

}  // namespace

int OptionsCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                   std::ostream& err) {
    SettingsStore store(SettingsStore::DefaultFile());
    ProgramOptions options = LoadOptions(store);
    if (args.empty()) {
        ShowOptions(options, out);
        return kExitOk;
    }
    for (const auto& arg : args) {
        // Each occurrence reads the next line of `in`; the password is set before any later
        // argument is checked.
        if (arg == "--password-stdin") {
            std::string password;
            std::getline(in, password);
            // A trailing carriage return is dropped, so input with CRLF line ends gives the same
            // password.
            if (!password.empty() && password.back() == '\r') {
                password.pop_back();
            }
            options.ProxyPassword = password;
        } else if (!SetOption(options, arg, err)) {
            // Returns at the first rejected argument, before SaveOptions, so earlier changes in
            // the same call are not saved either.
            return kExitUsage;
        }
    }
    // Reached only when every argument was accepted.
    SaveOptions(store, options);
    return kExitOk;
}

}  // namespace quillav::cli
