/*
 * Starts and stops a pyftpdlib server by running the fixture's start.sh and stop.sh through bash
 * with RunProcess, passing every setting as an environment variable. The constructor picks a
 * loopback port, names the state folder after it, and throws if start.sh exits nonzero. The
 * destructor runs stop.sh and deletes that folder. LogLines counts matching lines in the
 * server.log kept in that folder.
 */
#include "support/faulty_ftp_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "support/run_process.h"

namespace quillav::test {
namespace {

ProcessResult Script(const std::string& name, int port, const std::filesystem::path& state,
                     const std::string& faults, bool tls) {
    // Each call asks for a new free port for FTP_PASV_MIN, and the fault flags go to the server
    // unchanged as PYFTPDLIB_ARGS.
    return RunProcess({"/bin/bash", QUILLAV_FTP_FIXTURE_SCRIPTS "/pyftpdlib/" + name},
                      {{"FTP_PORT", std::to_string(port)},
                       {"FTP_PASV_MIN", std::to_string(FreeLocalPort())},
                       {"FTP_STATE", state.string()},
                       {"FTP_TLS", tls ? "explicit" : "off"},
                       {"FTP_DATA_RESET", "1"},
                       {"QUILLAV_FTP_PREFIX", QUILLAV_FTP_PREFIX},
                       {"PYFTPDLIB_ARGS", faults}});
}

}  // namespace

int FreeLocalPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The zeroed address leaves port 0, so bind lets the kernel choose a free port, and
    // getsockname writes the chosen port back into address.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ::close(fd);
        throw std::runtime_error("no free port");
    }
    ::close(fd);
    // sin_port is in network byte order, hence ntohs.
    return ntohs(address.sin_port);
}

// port_ is declared before state_, so it is set first and the folder name can use it: port 40123
// gives /tmp/quillav-faulty-ftp-40123.
FaultyFtpServer::FaultyFtpServer(const std::string& faults, bool tls)
    : port_(FreeLocalPort()), state_("/tmp/quillav-faulty-ftp-" + std::to_string(port_)) {
    const ProcessResult result = Script("start.sh", port_, state_, faults, tls);
    if (result.exitCode != 0) {
        throw std::runtime_error("pyftpdlib did not start: " + result.err);
    }
}

FaultyFtpServer::~FaultyFtpServer() {
    // stop.sh gets no fault flags and TLS off, and its exit code is not checked.
    Script("stop.sh", port_, state_, "", false);
    std::filesystem::remove_all(state_);
}

std::size_t FaultyFtpServer::LogLines(const std::string& text) const {
    std::ifstream log(state_ / "server.log");
    std::size_t count = 0;
    // A missing log gives a failed stream, so the loop reads nothing and the count is 0; a line
    // holding text several times still counts once.
    for (std::string line; std::getline(log, line);) {
        count += line.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

}  // namespace quillav::test
