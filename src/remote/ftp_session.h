#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "remote/ftp_client.h"
#include "remote/ftp_errors.h"

namespace quillav {

class CertificateTrust;
class Clock;
class RegionalFormat;
class RunView;
struct FtpConnection;
struct RunState;

// The program's one connection to an FTP server: owns the client, applies the program options
// and a task's connection to it, connects with retries, keeps the control connection alive and
// shows the transfer progress. Runs on the one thread of the run; the view's ProcessMessages is
// where a cancel click arrives, and CancelRun is what that click does.
class FtpSession {
  public:
    FtpSession(CertificateTrust& trust, RunState& state, RunView& view, const Clock& clock,
               const RegionalFormat& format);
    FtpSession(const FtpSession&) = delete;
    FtpSession& operator=(const FtpSession&) = delete;

    // Port, time-out and proxy of the program options; they take effect with the next
    // ApplyConnection.
    void ApplyProgramOptions(int port, std::chrono::milliseconds timeout,
                             const FtpProxySettings& proxy);
    // Prepares the client for the next connect; drops a live connection when the client refuses
    // the change while connected. Does not connect.
    void ApplyConnection(const FtpConnection& connection);

    // Connects and logs in; three attempts, five seconds of waiting before the second and the
    // third. A cancelled run, or a certificate nobody trusts, gives up instead of waiting.
    bool ConnectWithRetry();
    // A run's log-in: ApplyConnection, then ConnectWithRetry.
    bool LogIn(const FtpConnection& connection);
    // Why the last attempt of the last failed ConnectWithRetry failed (never holds a password);
    // empty after a success.
    const std::string& LastConnectError() const { return lastConnectError_; }
    // Set when that failure was a certificate nobody trusts: server and fingerprint for the
    // report line.
    const std::optional<FtpCertificateError>& LastCertificateError() const {
        return lastCertificateError_;
    }
    // The report's reason for a failed log-in when it was the certificate (German, with server
    // and fingerprints); nothing when the log-in failed otherwise.
    std::optional<std::string> CertificateRefusal() const;

    void DropConnection();
    // Wipes the task's password from the session and its client; the next ApplyConnection
    // brings one again.
    void ForgetPassword();
    // Makes the folder (a "/" is appended when missing) the server's current folder, connecting
    // first when not connected. False on any failure.
    bool EnterFolder(std::string path);
    // Sends NOOP when the program has not done so for more than 30 seconds; errors ignored.
    void KeepAlive();

    // The client's transfer events: a transfer begins; it has moved `bytes` so far.
    void IdFTPWorkBegin();
    void IdFTPWork(std::int64_t bytes);

    // The cancel button: marks the run cancelled and makes a blocked client call fail.
    void CancelRun();

    // Called when the client finds that the server loses commands sent together (from then on
    // it sends one at a time); empty for nothing. Must not throw.
    void OnOneCommandAtATime(std::function<void()> handler);

    FtpClient& Client() { return client_; }

  private:
    bool TryConnect();
    void WaitBeforeRetry();

    RunState& state_;
    RunView& view_;
    const Clock& clock_;
    const RegionalFormat& format_;
    FtpClientSettings pending_;
    std::string lastConnectError_;
    std::optional<FtpCertificateError> lastCertificateError_;
    std::function<void()> oneCommandAtATime_;
    FtpClient client_;  // last: its callbacks reach the members above
};

// Whatever way a run leaves the scope, the session forgets the task's password.
class PasswordForgottenAtEnd {
  public:
    explicit PasswordForgottenAtEnd(FtpSession& session) : session_(session) {}
    ~PasswordForgottenAtEnd() { session_.ForgetPassword(); }
    PasswordForgottenAtEnd(const PasswordForgottenAtEnd&) = delete;
    PasswordForgottenAtEnd& operator=(const PasswordForgottenAtEnd&) = delete;

  private:
    FtpSession& session_;
};

}  // namespace quillav
