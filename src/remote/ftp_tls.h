#pragma once

#include <asio/ssl/context.hpp>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace quillav {

class CertificateTrust;

// A TLS client context: TLS 1.2 or newer whatever method index is stored (the older protocols
// are broken), the system's trust store, and the client certificate with its key from one PEM
// file when that file exists. Without secure the context only serves clear connections and
// loads nothing.
std::unique_ptr<asio::ssl::context> MakeFtpTlsContext(
    bool secure, const std::filesystem::path& clientCertificate);

// Before a handshake: the name (or IP address) the certificate has to carry, and SNI.
void PrepareFtpTlsPeerCheck(SSL* ssl, const std::string& host);

// SHA-256 of a certificate as uppercase hex pairs joined by ":"; "" without one.
std::string CertificateFingerprint(X509* certificate);
std::string PeerCertificateFingerprint(SSL* ssl);
// A fingerprint as typed by a user (pairs with or without ":", either case, an optional
// "SHA256:" in front) in the form above; "" when it is not 32 bytes of hex.
std::string NormaliseFingerprint(std::string_view text);

// Why the system's trust store refused a certificate, in German ("selbst signiert").
std::string CertificateVerdictText(long verdict);

// The key under which the user's trust in a server's certificate is kept: "host:port".
std::string CertificateServerKey(const std::string& host, int port);

// After the control connection's handshake: passes when the certificate verified against the
// system's trust store and the host name, or when the user trusted exactly this certificate
// for server ("host:port"); otherwise throws FtpCertificateError.
void CheckFtpServerCertificate(SSL* ssl, const std::string& server, CertificateTrust& trust);

}  // namespace quillav
