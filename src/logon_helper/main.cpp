#include <exception>
#include <filesystem>
#include <iostream>

#include "logon_helper/autostart_entry.h"
#include "logon_helper/detached_start.h"
#include "logon_helper/logon_helper.h"
#include "platform/logon_entry.h"
#include "platform/settings_store.h"

// Registers or removes the start of quillav at the user's log-on: "Ombrelquist /create" or
// "Ombrelquist /delete". Without either argument it changes nothing.
int main(int argc, char** argv) {
    using namespace quillav;
    try {
        logon::HelperContext context;
        context.arguments.assign(argv + 1, argv + argc);
        context.account = logon::CurrentSessionAccount();
        context.programFolder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
        context.settingsFile = SettingsStore::DefaultFile();
        context.configFolder = UserConfigFolder();
        context.startProgram = logon::StartDetached;
        return logon::RunLogonHelper(context, std::cerr);
    } catch (const std::exception& error) {
        std::cerr << "Ombrelquist: " << error.what() << "\n";
        return 1;
    }
}
