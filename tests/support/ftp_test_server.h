#pragma once

#include <stdlib.h>

#include <cctype>
#include <charconv>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quillav::test {

// An FTP server on 127.0.0.1 that a CTest fixture started for the test (see
// tests/support/ftp_fixtures.cmake). The served folder is the user's "/" on the server; files put
// there directly belong to the test's user, so a test that wants the server to change them must
// hand them to the owner of `data`.
struct FtpTestServer {
    std::string name;
    int port;
    std::string user;
    std::string password;
    std::filesystem::path data;
    std::filesystem::path certificate;  // the server's self-signed TLS certificate (PEM)
};

// QUILLAV_TEST_<NAME>_<FIELD>, the name upper-cased with '-' as '_' (pure-ftpd: PURE_FTPD).
inline std::string FtpTestEnvName(std::string_view server, std::string_view field) {
    std::string env = "QUILLAV_TEST_";
    for (const char c : server) {
        env += c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return env.append("_").append(field);
}

// The server `name` (vsftpd, pure-ftpd, proftpd, pyftpdlib) as the fixture announced it in the
// environment; nullopt when the test runs without that fixture. A malformed announcement throws.
inline std::optional<FtpTestServer> FtpTestServerFromEnv(std::string_view name) {
    const auto get = [](const std::string& env) -> std::optional<std::string> {
        const char* value = ::getenv(env.c_str());
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    const auto port = get(FtpTestEnvName(name, "PORT"));
    const auto data = get(FtpTestEnvName(name, "DATA"));
    const auto certificate = get(FtpTestEnvName(name, "CERT"));
    const auto user = get("QUILLAV_TEST_FTP_USER");
    const auto password = get("QUILLAV_TEST_FTP_PASS");
    if (!port) {
        return std::nullopt;
    }
    if (!data || !certificate || !user || !password) {
        throw std::runtime_error("incomplete FTP test server environment for " + std::string(name));
    }
    int number = 0;
    const auto [end, error] = std::from_chars(port->data(), port->data() + port->size(), number);
    if (error != std::errc() || end != port->data() + port->size() || number <= 0 ||
        number > 65535) {
        throw std::runtime_error(FtpTestEnvName(name, "PORT") + " is not a port: " + *port);
    }
    return FtpTestServer{std::string(name), number, *user, *password, *data, *certificate};
}

}  // namespace quillav::test
