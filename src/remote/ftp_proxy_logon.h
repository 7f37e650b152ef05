#pragma once

#include <string>
#include <vector>

#include "remote/ftp_client.h"

namespace quillav {

// One part of a log-on dialogue. A log-on part (USER, PASS, ACCT) ends with the first 2xx
// reply; a 3xx reply asks for its next command. A routing part (SITE, OPEN) is one command
// that needs a 2xx or 3xx reply.
struct FtpLogonPart {
    std::vector<std::string> commands;
    bool routing = false;
};

// The commands that log on to settings.host, directly or through the proxy (the dialogue is
// sent to the proxy when one is set). "host" below is settings.host, with ":port" when
// settings.port is not 21:
//
//   type                    dialogue
//   none                    USER user / PASS pass
//   1 UserSite              USER user@host / PASS pass
//   2 Site                  USER proxyuser / PASS proxypass, SITE host, USER user / PASS pass
//   3 Open                  USER proxyuser / PASS proxypass, OPEN host, USER user / PASS pass
//   4 UserPass              USER user@proxyuser@host / PASS pass@proxypass
//   5 Transparent           USER proxyuser / PASS proxypass, USER user / PASS pass
//   6 UserHostFireWallID    USER user@host proxyuser / PASS pass / ACCT proxypass
//   7 NovellBorder          USER user@host / PASS pass@proxypass
std::vector<FtpLogonPart> FtpLogonDialogue(const FtpClientSettings& settings);

}  // namespace quillav
