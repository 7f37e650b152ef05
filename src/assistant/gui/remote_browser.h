#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/regional_format.h"
#include "remote/certificate_trust.h"
#include "remote/ftp_session.h"
#include "shell/run_state.h"
#include "shell/run_view.h"

namespace quillav {

class Clock;
class SettingsStore;
struct FtpConnection;
struct ProgramOptions;
struct ServerCertificate;

// Lets window messages through while the session waits, so the window never freezes during a
// log-in or a listing. Nothing of a run is shown here.
class PumpingView final : public RunView {
  public:
    void ProcessMessages() override;
    void SetActualText(const std::string&) override {}
    void SetActualSpeed(const std::string&) override {}
    void SetActualProgress(int) override {}
    void SetTotalProgress(int) override {}
};

// The assistant's connection to the server of step 1: one session, applied with the fields'
// values and the program options, connected for each load and dropped right after.
class RemoteBrowser {
  public:
    RemoteBrowser(SettingsStore& store, const ProgramOptions& options, const Clock& clock);

    // Program options and the fields' connection, then ConnectWithRetry.
    bool LogIn(const FtpConnection& connection);
    bool Connect();
    void Drop();
    // Makes a waiting connect or listing fail at once (Abbrechen during a load).
    void Cancel();
    bool Cancelled() const { return state_.ExecutionCancelled; }
    // What the certificate of the server says (subject, issuer, validity), fetched over a
    // connection of its own without logging in; nothing when it cannot be fetched.
    std::optional<ServerCertificate> DescribeCertificate(const std::string& host);
    // Applies an empty connection, so the session holds no password any more.
    void ForgetConnection();

    FtpSession& Session() { return session_; }
    CertificateTrust& Trust() { return trust_; }

  private:
    const ProgramOptions& options_;
    CertificateTrust trust_;
    RunState state_;
    PumpingView view_;
    RegionalFormat format_;
    FtpSession session_;
};

}  // namespace quillav
