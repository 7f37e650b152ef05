/*
 * Ties a run to its FTP client. Settings from the program options and from a task's connection are
 * gathered in pending_ and handed to the client, connecting is retried with waits that keep the
 * view responsive, and the client's transfer callbacks update the run state and the progress
 * display. The callbacks capture this, and the members they touch are built before client_. The
 * constructor copies the client's default settings into pending_, so any setting the apply calls
 * leave alone keeps its default. Cancelling, keep-alive and the outcome of the last connect
 * attempt all go through RunState and the members here.
 */
#include "remote/ftp_session.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <filesystem>
#include <system_error>

#include "platform/clock.h"
#include "platform/regional_format.h"
#include "platform/secret_text.h"
#include "remote/transfer_speed.h"
#include "shell/run_state.h"
#include "shell/run_view.h"
#include "store/task_records.h"

namespace quillav {
namespace {

// Three tries; 100 rounds of 50 ms make the five-second wait between them.
constexpr int kAttempts = 3;
constexpr int kRoundsPerWait = 100;
constexpr std::chrono::milliseconds kWaitRound{50};
// Both limits are compared with differences of 32-bit tick counts, taken unsigned, so they still
// hold when TickCount wraps around.
constexpr std::uint32_t kKeepAliveMs = 30000;
constexpr std::uint32_t kRefreshMs = 25;
constexpr int kHighestTlsMethod = 3;

bool FileExists(const std::string& name) {
    std::error_code error;
    return !name.empty() && std::filesystem::is_regular_file(name, error);
}

}  // namespace

FtpSession::FtpSession(CertificateTrust& trust, RunState& state, RunView& view, const Clock& clock,
                       const RegionalFormat& format)
    : state_(state),
      view_(view),
      clock_(clock),
      format_(format),
      client_(trust,
              FtpClientCallbacks{[this] { view_.ProcessMessages(); }, [this] { IdFTPWorkBegin(); },
                                 [this](std::int64_t bytes) { IdFTPWork(bytes); },
                                 [this] {
                                     // The handler is read at call time, so one set later through
                                     // OnOneCommandAtATime still takes effect, and an empty one
                                     // does nothing.
                                     if (oneCommandAtATime_) {
                                         oneCommandAtATime_();
                                     }
                                 }}) {
    pending_ = client_.Settings();
}

void FtpSession::ApplyProgramOptions(int port, std::chrono::milliseconds timeout,
                                     const FtpProxySettings& proxy) {
    pending_.port = port;
    pending_.timeout = timeout;
    pending_.proxy = proxy;
}

void FtpSession::ApplyConnection(const FtpConnection& connection) {
    pending_.host = connection.host;
    pending_.user = connection.user;
    pending_.password = connection.password;
    pending_.passive = connection.passive;
    // A method outside 0..3 leaves the earlier tlsMethod in pending_.
    if (connection.ssl && connection.sslMethod >= 0 && connection.sslMethod <= kHighestTlsMethod) {
        pending_.tlsMethod = connection.sslMethod;
    }
    // An empty name, or one that names no regular file, gives an empty path for the client
    // certificate setting.
    pending_.clientCertificate = FileExists(connection.sslCert)
                                     ? std::filesystem::path(connection.sslCert)
                                     : std::filesystem::path();
    pending_.tls = connection.ssl;
    try {
        client_.Configure(pending_);
    } catch (const FtpError&) {
        // the client keeps its settings while connected
        DropConnection();
        // The second Configure runs while disconnected; if it also throws, that failure is
        // ignored.
        try {
            client_.Configure(pending_);
        } catch (const FtpError&) {
        }
    }
}

void FtpSession::ForgetPassword() {
    // The password is wiped from both copies, the pending settings and the client's.
    WipeSecret(pending_.password);
    client_.ForgetPassword();
}

bool FtpSession::TryConnect() {
    try {
        client_.Connect();
        // Success clears both error fields, so LastConnectError reads empty afterwards.
        lastConnectError_.clear();
        lastCertificateError_.reset();
        return true;
    } catch (const FtpCertificateError& error) {
        // This handler stays ahead of the std::exception one so that the certificate case is
        // recorded on its own, with its details.
        lastConnectError_ = error.what();
        lastCertificateError_ = error;
    } catch (const std::exception& error) {
        lastConnectError_ = error.what();
        lastCertificateError_.reset();
    }
    return false;
}

void FtpSession::WaitBeforeRetry() {
    // 100 rounds of 50 ms give five seconds, and ProcessMessages between them lets a cancel click
    // arrive during the wait.
    for (int round = 0; round < kRoundsPerWait; ++round) {
        clock_.Sleep(kWaitRound);
        view_.ProcessMessages();
    }
}

bool FtpSession::ConnectWithRetry() {
    for (int attempt = 1;; ++attempt) {
        if (TryConnect()) {
            return true;
        }
        // An untrusted certificate stays untrusted however often it is tried.
        if (attempt == kAttempts || state_.ExecutionCancelled || lastCertificateError_) {
            return false;
        }
        // The connection is dropped before waiting, so the next attempt starts afresh.
        DropConnection();
        WaitBeforeRetry();
    }
}

std::optional<std::string> FtpSession::CertificateRefusal() const {
    if (!lastCertificateError_) {
        return std::nullopt;
    }
    return std::string(lastCertificateError_->what());
}

bool FtpSession::LogIn(const FtpConnection& connection) {
    ApplyConnection(connection);
    return ConnectWithRetry();
}

void FtpSession::DropConnection() {
    client_.Disconnect(true);
}

bool FtpSession::EnterFolder(std::string path) {
    // An empty path becomes "/".
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    try {
        if (!client_.Connected()) {
            ConnectWithRetry();  // a failed connect makes ChangeDir fail
        }
        client_.ChangeDir(path);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void FtpSession::KeepAlive() {
    const std::uint32_t now = clock_.TickCount();
    // A LastNoop of 0 means no NOOP yet, so the first call always sends one. With LastNoop at
    // 1000, a call at 31000 (difference 30000) is skipped and one at 31001 sends.
    if (state_.LastNoop != 0 && static_cast<std::uint32_t>(now - state_.LastNoop) <= kKeepAliveMs) {
        return;
    }
    try {
        client_.Noop();
    } catch (const std::exception&) {
        // a broken connection shows at the next real command
    }
    // This is set even when NOOP threw, so a failing server is not sent a NOOP on every call.
    state_.LastNoop = now;
}

void FtpSession::IdFTPWorkBegin() {
    state_.StartTime = clock_.Now();
}

void FtpSession::IdFTPWork(std::int64_t bytes) {
    // The last chunk is always shown: a small file goes out within one refresh period, and its
    // bar would otherwise stay at its first chunk.
    const bool complete = state_.FTPSize > 0 && bytes >= state_.FTPSize;
    if (!complete && state_.LastRefresh != 0 &&
        static_cast<std::uint32_t>(clock_.TickCount() - state_.LastRefresh) <= kRefreshMs) {
        return;
    }
    // Without a known size there is nothing to show as a percentage.
    if (state_.FTPSize <= 0) {
        return;
    }
    const double elapsedMs =
        std::round((clock_.Now() - state_.StartTime) * static_cast<double>(kMillisecondsPerDay));
    const double kilobytes = static_cast<double>(bytes) / 1024;
    const double speed = elapsedMs > 0 ? kilobytes / (elapsedMs / 1000) : 0;
    view_.SetActualSpeed(TransferSpeedText(speed, format_.DecimalSeparator()));
    // 512 bytes of an FTPSize of 2048 give 25. Bytes beyond FTPSize can give more than 100, since
    // the clamp only keeps the value within int.
    const double percent =
        std::nearbyint(static_cast<double>(bytes) / static_cast<double>(state_.FTPSize) * 100);
    view_.SetActualProgress(static_cast<int>(std::clamp(percent, 0.0, double{INT_MAX})));
    state_.LastRefresh = clock_.TickCount();
    view_.ProcessMessages();
}

void FtpSession::OnOneCommandAtATime(std::function<void()> handler) {
    oneCommandAtATime_ = std::move(handler);
}

void FtpSession::CancelRun() {
    // The flag is set first so that loops checking ExecutionCancelled stop; Abort then makes a
    // blocked client call fail before the connection is dropped.
    state_.ExecutionCancelled = true;
    client_.Abort();
    DropConnection();
}

}  // namespace quillav
