#include "logon_helper/session_account.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace quillav::logon {

std::optional<SessionAccount> CurrentSessionAccount() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_name || !*found->pw_name) {
        return std::nullopt;
    }
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0 || !*host) {
        return std::nullopt;
    }
    return SessionAccount{found->pw_name, host};
}

std::string AccountName(const SessionAccount& account) {
    return account.domain + "\\" + account.user;
}

std::string TaskName(const std::string& user) {
    std::string name = user;
    std::replace(name.begin(), name.end(), ' ', '_');
    return "Quillaverendorix-" + name;
}

}  // namespace quillav::logon
