/*
 * Ties a session's one-command-at-a-time mode to the store of remembered servers for as long as
 * this object lives. The constructor reads the store and hooks the session's notice; the notice
 * logs the finding and remembers it. The destructor unhooks the notice and switches the mode off
 * again.
 */
#include "logging/one_command_rule.h"

#include <exception>

#include "logging/log_text.h"
#include "logging/run_frame.h"
#include "remote/ftp_session.h"
#include "remote/ftp_tls.h"
#include "remote/one_command_servers.h"

namespace quillav {

OneCommandRule::OneCommandRule(RunContext& context, FtpSession& session)
    : context_(context), session_(session) {
    const FtpClientSettings& settings = session.Client().Settings();
    server_ = CertificateServerKey(settings.host, settings.port);
    bool oneAtATime = false;
    try {
        // If the store cannot be read, the mode stays off; the session can still detect such a
        // server and call Notice.
        oneAtATime =
            OneCommandServers(context.settings).TakesOneAtATime(server_, context.clock.Now());
    } catch (const std::exception&) {
        // without the store's word the run finds out for itself
    }
    session.Client().SendOneCommandAtATime(oneAtATime);
    session.OnOneCommandAtATime([this] { Notice(); });
}

OneCommandRule::~OneCommandRule() {
    // Unhooking before this object is gone keeps the session from calling Notice through a
    // dangling `this`.
    session_.OnOneCommandAtATime({});
    session_.Client().SendOneCommandAtATime(false);
}

void OneCommandRule::Notice() noexcept {
    context_.eventLog.WriteLog(
        LogLabel("Programmaktion:") + "Befehle werden einzeln gesendet",
        LogLabel("Grund:") + "Der Server " + server_ + " nimmt nur einen Befehl auf einmal an",
        false, true, false);
    try {
        OneCommandServers(context_.settings).Remember(server_, context_.clock.Now());
    } catch (const std::exception&) {
        // the next run finds out again
    }
}

}  // namespace quillav
