#include "remote/ftp_tls.h"

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <asio/ip/address.hpp>
#include <cctype>
#include <system_error>

#include "remote/certificate_trust.h"
#include "remote/ftp_errors.h"

namespace quillav {
namespace {

bool IsIpAddress(const std::string& host) {
    std::error_code error;
    asio::ip::make_address(host, error);
    return !error;
}

bool SameFingerprint(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::unique_ptr<asio::ssl::context> MakeFtpTlsContext(
    bool secure, const std::filesystem::path& clientCertificate) {
    auto context = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_client);
    if (!secure) {
        return context;
    }
    SSL_CTX* native = context->native_handle();
    SSL_CTX_set_min_proto_version(native, TLS1_2_VERSION);
    // Verification runs during every handshake, but its verdict is taken afterwards
    // (CheckFtpServerCertificate), so that a certificate the user trusts can still pass.
    SSL_CTX_set_verify(native, SSL_VERIFY_NONE, nullptr);
    SSL_CTX_set_default_verify_paths(native);
    std::error_code error;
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
        X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str());
        return;
    }
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size());
    // SSL_set_tlsext_host_name without the macro's C cast.
    SSL_ctrl(ssl, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
             const_cast<char*>(host.c_str()));
}

std::string PeerCertificateFingerprint(SSL* ssl) {
    X509* certificate = SSL_get1_peer_certificate(ssl);
    if (certificate == nullptr) {
        return {};
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    const bool ok = X509_digest(certificate, EVP_sha256(), digest, &length) == 1;
    X509_free(certificate);
    if (!ok) {
        return {};
    }
    static const char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        if (i > 0) {
            text += ':';
        }
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 0x0F];
    }
    return text;
}

void CheckFtpServerCertificate(SSL* ssl, const std::string& server, CertificateTrust& trust) {
    const long verdict = SSL_get_verify_result(ssl);
    const std::string fingerprint = PeerCertificateFingerprint(ssl);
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
    const bool changed = trusted.has_value();
    const std::string reason = X509_verify_cert_error_string(verdict);
    const std::string message =
        changed ? "Das Zertifikat des Servers " + server +
                      " hat sich geändert und ist nicht vertrauenswürdig (" + reason +
                      "). SHA-256-Fingerabdruck: " + fingerprint
                : "Das Zertifikat des Servers " + server + " ist nicht vertrauenswürdig (" +
                      reason + "). SHA-256-Fingerabdruck: " + fingerprint;
    throw FtpCertificateError(message, server, fingerprint, changed);
}

}  // namespace quillav
