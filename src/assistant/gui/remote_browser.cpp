/*
 * Owns one FtpSession for browsing, together with the objects it is built from: certificate trust
 * over the settings store, run state, a view that pumps events, and regional formatting. LogIn
 * resets the state and reapplies the options and the connection before connecting. Connect
 * reconnects with whatever was applied last.
 */
#include "assistant/gui/remote_browser.h"

#include <QCoreApplication>
#include <exception>

#include "remote/server_certificate.h"
#include "shell/program_options.h"
#include "shell/session_options.h"
#include "store/task_records.h"

namespace quillav {

void PumpingView::ProcessMessages() {
    // Handles pending events for at most 20 ms per call, keeping the window responsive while the
    // session waits.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

RemoteBrowser::RemoteBrowser(SettingsStore& store, const ProgramOptions& options,
                             const Clock& clock)
    : options_(options), trust_(store), session_(trust_, state_, view_, clock, format_) {}

bool RemoteBrowser::LogIn(const FtpConnection& connection) {
    // A fresh RunState clears a cancellation left over from an earlier load.
    state_ = RunState{};
    ApplyProgramOptions(session_, options_);
    session_.ApplyConnection(connection);
    return session_.ConnectWithRetry();
}

bool RemoteBrowser::Connect() {
    return session_.ConnectWithRetry();
}

void RemoteBrowser::Drop() {
    session_.DropConnection();
}

void RemoteBrowser::Cancel() {
    session_.CancelRun();
}

std::optional<ServerCertificate> RemoteBrowser::DescribeCertificate(const std::string& host) {
    try {
        // The callback pumps window messages, so the window keeps responding while the certificate
        // is fetched.
        return FetchServerCertificate(host, options_.FTPPort,
                                      std::chrono::milliseconds(options_.FTPTimeout),
                                      [this] { view_.ProcessMessages(); });
    } catch (const std::exception&) {
        return std::nullopt;  // the question shows the fingerprint alone
    }
}

void RemoteBrowser::ForgetConnection() {
    session_.DropConnection();
    // Dropping first ends any open connection before the empty connection replaces the stored one.
    session_.ApplyConnection(FtpConnection{});
}

}  // namespace quillav
