/*
 * Copies the program options' FTP port, time-out in milliseconds and proxy settings into the
 * session in one call.
 */
#include "remote/session_options.h"

#include "remote/ftp_session.h"
#include "shell/program_options.h"

namespace quillav {

void ApplyProgramOptionsTo(FtpSession& session, const ProgramOptions& options) {
    FtpProxySettings proxy;
    if (options.UseProxy) {
        // The stored number is cast straight to FtpProxyType, so its values must line up with that
        // enum's.
        proxy.type = static_cast<FtpProxyType>(options.ProxyType);
        proxy.host = options.ProxyServer;
        proxy.port = options.ProxyPort;
        proxy.user = options.ProxyUsername;
        proxy.password = options.ProxyPassword;
    }
    session.ApplyProgramOptions(options.FTPPort, std::chrono::milliseconds(options.FTPTimeout),
                                proxy);
}

}  // namespace quillav
