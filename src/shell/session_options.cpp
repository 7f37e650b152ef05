/*
 * Passes the program-wide FTP port, time-out and proxy from the program options to one session.
 * ProxyOf fills the proxy only when UseProxy is set; otherwise a default FtpProxySettings goes in.
 */
#include "shell/session_options.h"

#include <chrono>

#include "remote/ftp_session.h"

namespace quillav {
namespace {

FtpProxySettings ProxyOf(const ProgramOptions& options) {
    FtpProxySettings proxy;
    if (options.UseProxy) {
        proxy.type = static_cast<FtpProxyType>(options.ProxyType);
        proxy.host = options.ProxyServer;
        proxy.port = options.ProxyPort;
        proxy.user = options.ProxyUsername;
        proxy.password = options.ProxyPassword;
    }
    return proxy;
}

}  // namespace

void ApplyProgramOptions(FtpSession& session, const ProgramOptions& options) {
    // FTPTimeout is read as milliseconds.
    session.ApplyProgramOptions(options.FTPPort, std::chrono::milliseconds(options.FTPTimeout),
                                ProxyOf(options));
}

}  // namespace quillav
