/*
 * Turns the client settings into the ordered parts of a log-on dialogue, choosing by proxy type
 * how the user, password and host are joined with the proxy's own user and password into USER,
 * PASS, SITE, OPEN and ACCT commands. Logon builds a two-command log-on part and Route a
 * one-command routing part; the caller sends the parts in order and reads their replies as
 * FtpLogonPart describes.
 */
#include "remote/ftp_proxy_logon.h"

namespace quillav {
namespace {

FtpLogonPart Logon(const std::string& user, const std::string& password) {
    return {{"USER " + user, "PASS " + password}, false};
}

FtpLogonPart Route(const std::string& command) {
    return {{command}, true};
}

}  // namespace

std::vector<FtpLogonPart> FtpLogonDialogue(const FtpClientSettings& settings) {
    const FtpProxySettings& proxy = settings.proxy;
    // Port 21 is left out of the host text, so host "srv" on port 2121 reads "srv:2121", while on
    // port 21 it reads just "srv".
    const std::string host =
        settings.port == 21 ? settings.host : settings.host + ":" + std::to_string(settings.port);
    const std::string& user = settings.user;
    const std::string& pass = settings.password;
    switch (proxy.type) {
        case FtpProxyType::None:
            break;
        case FtpProxyType::UserSite:
            return {Logon(user + "@" + host, pass)};
        case FtpProxyType::Site:
            return {Logon(proxy.user, proxy.password), Route("SITE " + host), Logon(user, pass)};
        case FtpProxyType::Open:
            return {Logon(proxy.user, proxy.password), Route("OPEN " + host), Logon(user, pass)};
        case FtpProxyType::UserPass:
            return {Logon(user + "@" + proxy.user + "@" + host, pass + "@" + proxy.password)};
        case FtpProxyType::Transparent:
            return {Logon(proxy.user, proxy.password), Logon(user, pass)};
        case FtpProxyType::UserHostFireWallId: {
            FtpLogonPart part = Logon(user + "@" + host + " " + proxy.user, pass);
            part.commands.push_back("ACCT " + proxy.password);
            return {part};
        }
        case FtpProxyType::NovellBorder:
            return {Logon(user + "@" + host, pass + "@" + proxy.password)};
    }
    // None, like any value the switch does not list, ends here with a direct USER/PASS log-on.
    return {Logon(user, pass)};
}

}  // namespace quillav
