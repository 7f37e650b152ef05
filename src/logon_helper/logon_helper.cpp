#include "logon_helper/logon_helper.h"

#include <unistd.h>

#include <exception>
#include <ostream>

#include "logon_helper/autostart_entry.h"
#include "logon_helper/command_line.h"
#include "logon_helper/replace_file.h"
#include "logon_helper/task_template.h"
#include "platform/logon_entry.h"
#include "platform/settings_store.h"

namespace quillav::logon {
namespace {

constexpr const char* kAutoStart = "AutoStart";
constexpr const char* kTemplateName = "quillavtask.xml";

// A stored false means the user does not want the start; a missing value (or store) means
// nobody decided yet. Reading never creates the store.
bool RegistrationWanted(const std::filesystem::path& settingsFile) {
    if (!std::filesystem::exists(settingsFile)) {
        return true;
    }
    SettingsStore store(settingsFile);
    const auto key = store.OpenKey(kProductKey);
    return !key || !key->ValueExists(kAutoStart) || key->ReadBool(kAutoStart);
}

std::filesystem::path EntryFile(const HelperContext& context) {
    return LogonEntryFile(*context.configFolder, LogonTaskName(context.account->user));
}

bool Writable(const std::filesystem::path& path) {
    return ::access(path.c_str(), W_OK) == 0;
}

// The template is rewritten in place where the user may write; in an installed program folder
// (owned by root) the rewritten copy goes to the user's own settings folder.
std::filesystem::path TemplateTarget(const HelperContext& context) {
    const std::filesystem::path inPlace = context.programFolder / kTemplateName;
    if (Writable(context.programFolder) && Writable(inPlace)) {
        return inPlace;
    }
    const std::filesystem::path folder = *context.configFolder / "KELTRA" / "Quillaverendorix";
    std::filesystem::create_directories(folder);
    return folder / kTemplateName;
}

void Register(const HelperContext& context) {
    if (!RegistrationWanted(context.settingsFile)) {
        return;
    }
    const std::filesystem::path program = context.programFolder / "quillav";
    const TaskFields fields{AccountName(*context.account), "\"" + program.string() + "\""};
    // Everything that can refuse is done before the first write.
    const std::string edited = EditTaskTemplate(context.programFolder / kTemplateName, fields);
    const std::string entry = AutostartEntryText(program.string());

    ReplaceFileContents(TemplateTarget(context), edited, "Die Aufgabenvorlage");
    SettingsStore store(context.settingsFile);
    store.CreateKey(kProductKey).WriteBool(kAutoStart, true);
    WriteAutostartEntry(EntryFile(context), entry);
    context.startProgram(program);
}

void Remove(const HelperContext& context) {
    RemoveAutostartEntry(EntryFile(context));
}

}  // namespace

int RunLogonHelper(const HelperContext& context, std::ostream& errors) {
    if (!context.account) {
        return 1;
    }
    const HelperAction action = ActionOf(context.arguments);
    if (action == HelperAction::None) {
        return 0;
    }
    if (!context.configFolder) {
        errors << "Ombrelquist: Der Ordner für die Einstellungen ist unbekannt (HOME ist nicht "
                  "gesetzt).\n";
        return 1;
    }
    try {
        if (action == HelperAction::Create) {
            Register(context);
        } else {
            Remove(context);
        }
    } catch (const std::exception& error) {
        errors << "Ombrelquist: " << error.what() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace quillav::logon
