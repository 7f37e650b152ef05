/*
 * Sets up and judges TLS for FTP connections with OpenSSL. MakeFtpTlsContext builds the client
 * context, and PrepareFtpTlsPeerCheck tells each connection which name to verify and send as SNI.
 * After the handshake, CheckFtpServerCertificate reads the verdict OpenSSL recorded. A certificate
 * that fails that verdict still passes when its SHA-256 fingerprint matches the one
 * CertificateTrust holds for the "host:port" key. Both sides are compared only after
 * NormaliseFingerprint has put them into the same colon-separated uppercase form, so variants
 * typed by a user still match.
 */
#include "remote/ftp_tls.h"

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <asio/ip/address.hpp>
#include <cctype>
#include <optional>
#include <system_error>

#include "platform/ascii_case.h"
#include "remote/certificate_trust.h"
#include "remote/ftp_errors.h"

namespace quillav {
namespace {

// make_address accepts IPv4 and IPv6 text; anything it rejects is treated as a host name.
bool IsIpAddress(const std::string& host) {
    std::error_code error;
    asio::ip::make_address(host, error);
    return !error;
}

}  // namespace

std::unique_ptr<asio::ssl::context> MakeFtpTlsContext(
    bool secure, const std::filesystem::path& clientCertificate) {
    auto context = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_client);
    // Without secure nothing is configured, not even the protocol floor.
    if (!secure) {
        return context;
    }
    SSL_CTX* native = context->native_handle();
    SSL_CTX_set_min_proto_version(native, TLS1_2_VERSION);
    // Verification runs during every handshake, but its verdict is taken afterwards
    // (CheckFtpServerCertificate), so that a certificate the user trusts can still pass.
    SSL_CTX_set_verify(native, SSL_VERIFY_NONE, nullptr);
    // The system's default CA locations give the handshake a store to verify against, and
    // SSL_get_verify_result later reports that verification.
    SSL_CTX_set_default_verify_paths(native);
    std::error_code error;
    // A missing or non-regular file is skipped without error, and only a file that exists but
    // fails to load throws. One PEM file supplies both chain and key, and the key is tried only
    // after the chain loaded.
    if (!clientCertificate.empty() && std::filesystem::is_regular_file(clientCertificate, error)) {
        const std::string file = clientCertificate.string();
        context->use_certificate_chain_file(file, error);
        if (!error) {
            context->use_private_key_file(file, asio::ssl::context::pem, error);
        }
        if (error) {
            throw FtpConnectionError("Das Client-Zertifikat " + file +
                                     " konnte nicht geladen werden: " + error.message());
        }
    }
    return context;
}

void PrepareFtpTlsPeerCheck(SSL* ssl, const std::string& host) {
    X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
    if (IsIpAddress(host)) {
        // An IP host is matched against the certificate's IP entries and gets no SNI, which
        // carries only DNS names.
        X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str());
        return;
    }
    // With NO_PARTIAL_WILDCARDS, a wildcard counts only as a whole leftmost label; a label such as
    // "w*" never matches.
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size());
    // SSL_set_tlsext_host_name without the macro's C cast.
    SSL_ctrl(ssl, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
             const_cast<char*>(host.c_str()));
}

std::string CertificateFingerprint(X509* certificate) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // A null certificate or a failed digest gives "", which callers read as no certificate.
    if (certificate == nullptr || X509_digest(certificate, EVP_sha256(), digest, &length) != 1) {
        return {};
    }
    static const char kHex[] = "0123456789ABCDEF";
    std::string text;
    // Each byte becomes two hex digits, high nibble first. A 32-byte SHA-256 digest gives 95
    // characters: 64 digits and 31 colons.
    for (unsigned int i = 0; i < length; ++i) {
        if (i > 0) {
            text += ':';
        }
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 0x0F];
    }
    return text;
}

std::string PeerCertificateFingerprint(SSL* ssl) {
    // The get1 call returns a new reference, which X509_free releases; X509_free also accepts null
    // when the server sent nothing.
    X509* certificate = SSL_get1_peer_certificate(ssl);
    std::string fingerprint = CertificateFingerprint(certificate);
    X509_free(certificate);
    return fingerprint;
}

std::string CertificateVerdictText(long verdict) {
    switch (verdict) {
        case X509_V_OK:
            return "gültig";
        case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
            return "selbst signiert";
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
        case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
            return "Aussteller unbekannt";
        case X509_V_ERR_CERT_HAS_EXPIRED:
            return "abgelaufen";
        case X509_V_ERR_CERT_NOT_YET_VALID:
            return "noch nicht gültig";
        case X509_V_ERR_HOSTNAME_MISMATCH:
        case X509_V_ERR_IP_ADDRESS_MISMATCH:
            return "ausgestellt für einen anderen Servernamen";
        default:
            // Other verdicts fall back to OpenSSL's own text behind the German prefix.
            return std::string("Prüfung fehlgeschlagen: ") + X509_verify_cert_error_string(verdict);
    }
}

std::string CertificateServerKey(const std::string& host, int port) {
    return host + ":" + std::to_string(port);
}

std::string NormaliseFingerprint(std::string_view text) {
    // The prefix is stripped only when something follows it, and its case does not matter, so
    // "sha256:" works as well.
    if (text.size() > 7 && AsciiUppered(text.substr(0, 7)) == "SHA256:") {
        text.remove_prefix(7);
    }
    std::string hex;
    for (const char c : text) {
        if (std::isxdigit(static_cast<unsigned char>(c))) {
            hex += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        } else if (c != ':' && c != ' ') {
            return {};
        }
    }
    // 64 hex digits are the 32 bytes of SHA-256; any other count gives "" rather than a partial
    // match.
    if (hex.size() != 64) {
        return {};
    }
    std::string paired;
    // The digits are paired again so that the result has the same form as CertificateFingerprint;
    // for example, "abcd…" becomes "AB:CD:…".
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        paired += (i > 0 ? ":" : "") + hex.substr(i, 2);
    }
    return paired;
}

namespace {

bool SameFingerprint(const std::string& a, const std::string& b) {
    const std::string normal = NormaliseFingerprint(a);
    // A stored value that cannot be parsed never matches, not even another unparseable one,
    // although both normalise to "".
    return !normal.empty() && normal == NormaliseFingerprint(b);
}

}  // namespace

void CheckFtpServerCertificate(SSL* ssl, const std::string& server, CertificateTrust& trust) {
    // The verdict was recorded during the handshake, which SSL_VERIFY_NONE let continue whatever
    // the result.
    const long verdict = SSL_get_verify_result(ssl);
    const std::string fingerprint = PeerCertificateFingerprint(ssl);
    // A missing certificate is refused before any trust lookup, so a user's trust never covers a
    // server that sends no certificate.
    if (fingerprint.empty()) {
        throw FtpConnectionError("Der Server " + server + " hat kein Zertifikat gesendet.");
    }
    if (verdict == X509_V_OK) {
        return;
    }
    const std::optional<std::string> trusted = trust.TrustedFingerprint(server);
    if (trusted && SameFingerprint(*trusted, fingerprint)) {
        return;
    }
    const std::string reason = CertificateVerdictText(verdict);
    // A stored fingerprint that no longer matches gets its own error carrying both fingerprints,
    // distinct from the error for a certificate that was never trusted.
    if (trusted) {
        throw FtpCertificateError("Das Zertifikat des Servers " + server +
                                      " hat sich geändert, seit ihm vertraut wurde (" + reason +
                                      "). Vertrauter SHA-256-Fingerabdruck: " + *trusted +
                                      ", jetziger SHA-256-Fingerabdruck: " + fingerprint,
                                  server, fingerprint, *trusted);
    }
    throw FtpCertificateError("Das Zertifikat des Servers " + server +
                                  " ist nicht vertrauenswürdig (" + reason +
                                  "). SHA-256-Fingerabdruck: " + fingerprint,
                              server, fingerprint);
}

}  // namespace quillav
