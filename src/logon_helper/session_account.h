#pragma once

#include <optional>
#include <string>

namespace quillav::logon {

// The logged-on user and the "domain" the account belongs to (on this system: the host).
struct SessionAccount {
    std::string user;
    std::string domain;
};

// None when the user or the host name cannot be told.
std::optional<SessionAccount> CurrentSessionAccount();

// DOMAIN\user, the account written into the task definition.
std::string AccountName(const SessionAccount& account);

}  // namespace quillav::logon
