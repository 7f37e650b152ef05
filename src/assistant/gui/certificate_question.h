#pragma once

class QWidget;

namespace quillav {

class CertificateTrust;
class FtpCertificateError;

// Shows a server certificate that failed verification (its SHA-256 fingerprint; for a
// certificate that differs from the one trusted before, both fingerprints) and asks whether to
// trust it for this server. Stores the fingerprint and returns true on Yes.
bool AskTrustCertificate(QWidget* parent, CertificateTrust& trust,
                         const FtpCertificateError& error);

}  // namespace quillav
