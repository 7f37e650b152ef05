#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace quillav::test {

// A TCP port on 127.0.0.1 that nothing listens on at the moment of asking.
int FreeLocalPort();

// The pyftpdlib server of the fixture scripts (scripts/ftp-fixtures/pyftpdlib) with fault flags
// of its own (see its server.py), for one test or suite alone: user ftptest, explicit TLS
// offered when asked. Stopped, and its folder removed, when the object goes.
class FaultyFtpServer {
  public:
    explicit FaultyFtpServer(const std::string& faults, bool tls = true);
    ~FaultyFtpServer();
    FaultyFtpServer(const FaultyFtpServer&) = delete;
    FaultyFtpServer& operator=(const FaultyFtpServer&) = delete;

    int Port() const { return port_; }
    // The served folder, the user's "/".
    std::filesystem::path Data() const { return state_ / "data"; }
    std::filesystem::path Certificate() const { return state_ / "cert.pem"; }
    // How many lines of the server's log hold `text` so far.
    std::size_t LogLines(const std::string& text) const;

  private:
    int port_;
    std::filesystem::path state_;
};

}  // namespace quillav::test
