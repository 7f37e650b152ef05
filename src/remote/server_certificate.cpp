/*
 * Opens a control connection, upgrades it with AUTH TLS and reads the peer certificate into a
 * ServerCertificate without logging in. OpenSecured waits through the greeting, sends AUTH TLS and
 * runs the handshake. Describe turns the subject, issuer, validity, fingerprint and verification
 * verdict into text. FetchServerCertificate owns the IO object, the TLS context and the
 * connection, and closes the connection after describing it.
 */
#include "remote/server_certificate.h"

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <system_error>

#include "remote/ftp_control_connection.h"
#include "remote/ftp_errors.h"
#include "remote/ftp_tls.h"

namespace quillav {
namespace {

// Deleters that let unique_ptr free the OpenSSL objects on every return path.
struct X509Free {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};

// "CN=example.org,O=Example" with UTF-8 kept as it is.
std::string NameText(const X509_NAME* name) {
    const std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
    // Prints in RFC 2253 form without escaping bytes above 127; if the buffer cannot be made or
    // the print fails, the result is an empty text.
    if (!bio ||
        X509_NAME_print_ex(bio.get(), name, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB) < 0) {
        return {};
    }
    char* data = nullptr;
    // The memory BIO reports its length along with the data pointer, and that length bounds the
    // copy.
    const long size = BIO_get_mem_data(bio.get(), &data);
    return size > 0 ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

std::string TimeText(const ASN1_TIME* time) {
    std::tm parts{};
    if (time == nullptr || ASN1_TIME_to_tm(time, &parts) != 1) {
        // A missing or unparsable time is shown as this fixed text instead of throwing.
        return "unbekannt";
    }
    char text[64];
    // tm_mon counts from 0 and tm_year from 1900, hence the +1 and +1900 below.
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d:%02d UTC", parts.tm_mday,
                  parts.tm_mon + 1, parts.tm_year + 1900, parts.tm_hour, parts.tm_min,
                  parts.tm_sec);
    return text;
}

void OpenSecured(FtpControlConnection& control, const std::string& host, int port) {
    control.Open(host, port);
    FtpReply greeting = control.ReadReply();
    // Preliminary replies are skipped until a final greeting arrives.
    while (IsPreliminary(greeting.code)) {
        greeting = control.ReadReply();
    }
    if (!IsPositiveCompletion(greeting.code)) {
        throw FtpConnectionError("Der Server hat die Verbindung abgelehnt: " + greeting.Text(),
                                 greeting.code);
    }
    // A refusal throws FtpError carrying the reply code and text, before any TLS work begins.
    const FtpReply auth = control.Execute("AUTH TLS");
    if (!IsPositiveCompletion(auth.code)) {
        throw FtpError("Der Server bietet kein TLS an (AUTH TLS): " + std::to_string(auth.code) +
                           " " + auth.Text(),
                       auth.code);
    }
    // Called with the host before Handshake, so that the verification the handshake performs is
    // the one whose result Describe reads.
    PrepareFtpTlsPeerCheck(control.Socket().NativeTls(), host);
    control.Handshake();
}

ServerCertificate Describe(SSL* ssl, const std::string& host, int port) {
    // The get1 call hands over a reference, which X509Free releases when the scope ends.
    const std::unique_ptr<X509, X509Free> certificate(SSL_get1_peer_certificate(ssl));
    const std::string server = CertificateServerKey(host, port);
    if (!certificate) {
        throw FtpConnectionError("Der Server " + server + " hat kein Zertifikat gesendet.");
    }
    // The verdict is only read here: an unverified certificate is still described, with verified
    // set to false.
    const long verdict = SSL_get_verify_result(ssl);
    ServerCertificate described;
    described.server = server;
    described.subject = NameText(X509_get_subject_name(certificate.get()));
    described.issuer = NameText(X509_get_issuer_name(certificate.get()));
    described.validFrom = TimeText(X509_get0_notBefore(certificate.get()));
    described.validUntil = TimeText(X509_get0_notAfter(certificate.get()));
    described.fingerprint = CertificateFingerprint(certificate.get());
    described.verified = verdict == X509_V_OK;
    described.verdict = CertificateVerdictText(verdict);
    return described;
}

}  // namespace

ServerCertificate FetchServerCertificate(const std::string& host, int port,
                                         std::chrono::milliseconds timeout,
                                         std::function<void()> processMessages) {
    FtpIo io(std::move(processMessages));
    const auto tls = MakeFtpTlsContext(true, {});
    FtpControlConnection control(io, *tls, timeout);
    try {
        OpenSecured(control, host, port);
        ServerCertificate described = Describe(control.Socket().NativeTls(), host, port);
        control.Close();
        io.RunReady();
        return described;
    } catch (const std::system_error& error) {
        throw FtpConnectionError(std::string("Fehler der FTP-Verbindung: ") + error.what());
    }
}

}  // namespace quillav
