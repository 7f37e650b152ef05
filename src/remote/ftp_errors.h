#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace quillav {

// The server refused a command. The message is German and never holds a password.
class FtpError : public std::runtime_error {
  public:
    FtpError(const std::string& message, int replyCode = 0)
        : std::runtime_error(message), replyCode_(replyCode) {}
    int ReplyCode() const { return replyCode_; }

  private:
    int replyCode_;
};

// The connection could not be made, broke, timed out or was dropped (also by a cancel).
class FtpConnectionError : public FtpError {
  public:
    using FtpError::FtpError;
};

// The server's certificate failed verification and is not trusted by the user either. Carries
// the SHA-256 fingerprint ("AB:CD:..."), so that the user can be asked and a run can report it,
// and the fingerprint trusted before when the certificate has changed since.
class FtpCertificateError : public FtpConnectionError {
  public:
    FtpCertificateError(const std::string& message, std::string server, std::string fingerprint,
                        std::string trustedFingerprint = {})
        : FtpConnectionError(message),
          server_(std::move(server)),
          fingerprint_(std::move(fingerprint)),
          trustedFingerprint_(std::move(trustedFingerprint)) {}
    const std::string& Server() const { return server_; }  // "host:port"
    const std::string& Fingerprint() const { return fingerprint_; }
    // The fingerprint the user trusted for this server before; empty when none.
    const std::string& TrustedFingerprint() const { return trustedFingerprint_; }
    // True when a different certificate was trusted for this server before.
    bool Changed() const { return !trustedFingerprint_.empty(); }

  private:
    std::string server_;
    std::string fingerprint_;
    std::string trustedFingerprint_;
};

}  // namespace quillav
