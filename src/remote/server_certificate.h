#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace quillav {

// What a server's certificate says, for a person deciding whether to trust it.
struct ServerCertificate {
    std::string server;  // "host:port", the key under which trust in it is kept
    std::string subject;
    std::string issuer;
    std::string validFrom;    // "dd.mm.yyyy hh:mm:ss UTC"
    std::string validUntil;   // the same
    std::string fingerprint;  // SHA-256, "AB:CD:..."
    bool verified = false;    // passes the system's trust store and carries the host name
    std::string verdict;      // German: "gültig", "selbst signiert", ...
};

// Connects to host:port, asks for explicit TLS (AUTH TLS), completes the handshake and
// describes the certificate the server shows, without logging in. processMessages runs during
// every wait, as for the FTP client. Throws FtpError (FtpConnectionError when the connection
// fails) with a German message.
ServerCertificate FetchServerCertificate(
    const std::string& host, int port, std::chrono::milliseconds timeout,
    std::function<void()> processMessages = [] {});

}  // namespace quillav
