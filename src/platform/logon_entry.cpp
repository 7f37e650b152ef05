/*
 * Works out where the autostart entry of the current user lives. The config folder comes from the
 * environment and the account name from the password database, and a file name under autostart is
 * built from the two. Each step gives nullopt when it cannot tell, and CurrentLogonEntryFile gives
 * nullopt if either of them does.
 */
#include "platform/logon_entry.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace quillav {

std::optional<std::filesystem::path> UserConfigFolder() {
    // A relative XDG_CONFIG_HOME is passed over in favour of HOME.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/') {
        return std::filesystem::path(config);
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".config";
    }
    return std::nullopt;
}

std::optional<std::string> LoginName() {
    // If the entry does not fit this buffer, getpwuid_r fails, and that gives nullopt just like a
    // missing entry.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // The effective user is asked for, the one whose files this process writes.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_name || !*found->pw_name) {
        return std::nullopt;
    }
    return std::string(found->pw_name);
}

std::string LogonTaskName(const std::string& user) {
    std::string name = user;
    // Only blanks are replaced and every other character is kept, so "a b" gives
    // "Quillaverendorix-a_b".
    std::replace(name.begin(), name.end(), ' ', '_');
    return "Quillaverendorix-" + name;
}

std::filesystem::path LogonEntryFile(const std::filesystem::path& configFolder,
                                     const std::string& taskName) {
    return configFolder / "autostart" / (taskName + ".desktop");
}

std::optional<std::filesystem::path> CurrentLogonEntryFile() {
    const auto config = UserConfigFolder();
    const auto user = LoginName();
    if (!config || !user) {
        return std::nullopt;
    }
    return LogonEntryFile(*config, LogonTaskName(*user));
}

}  // namespace quillav
