#pragma once

#include <optional>

class QWidget;

namespace quillav {

class CertificateTrust;
class FtpCertificateError;
struct ServerCertificate;

// Shows a server certificate that failed verification: its SHA-256 fingerprint, and when it
// could be fetched its subject, issuer, validity and why it failed; for a certificate that
// differs from the one trusted before, both fingerprints. Asks whether to trust it for this
// server (host and port), stores the fingerprint and returns true on Yes.
bool AskTrustCertificate(QWidget* parent, CertificateTrust& trust, const FtpCertificateError& error,
                         const std::optional<ServerCertificate>& details);

}  // namespace quillav
