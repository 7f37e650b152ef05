#include "logon_helper/session_account.h"

#include <unistd.h>

#include "platform/logon_entry.h"

namespace quillav::logon {

std::optional<SessionAccount> CurrentSessionAccount() {
    const auto user = LoginName();
    if (!user) {
        return std::nullopt;
    }
    char host[256] = {};
    // One byte less than the buffer is offered, so the zeroed last byte keeps a truncated name
    // terminated; an empty name counts as failure.
    if (::gethostname(host, sizeof host - 1) != 0 || !*host) {
        return std::nullopt;
    }
    return SessionAccount{*user, host};
}

std::string AccountName(const SessionAccount& account) {
    return account.domain + "\\" + account.user;
}

}  // namespace quillav::logon
