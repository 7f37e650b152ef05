#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/faulty_ftp_server.h"
#include "support/temp_dir.h"

namespace quillav::test {

// How the proxy breaks a data connection.
enum class Cut {
    ResetWithControl,  // a TCP reset, and the control connection drops with it
    CleanClose,        // a normal close (FIN) of the data connection alone: looks like its end
    Stall,             // the data connection stops moving but stays open
};

// The fixtures' FTP-aware proxy (scripts/ftp-fixtures/faults/cutproxy.py) in front of a
// server on 127.0.0.1: it breaks the n-th data connection (0: every one) after some bytes.
// Plain FTP only. Stopped when the object goes.
class CutProxy {
  public:
    CutProxy(int upstreamPort, int nthDataConnection, int afterBytes,
             Cut cut = Cut::ResetWithControl)
        : port_(FreeLocalPort()) {
        const std::string log = (dir_ / "cutproxy.log").string();
        std::vector<std::string> args{"/usr/bin/python3",
                                      QUILLAV_CUTPROXY,
                                      "--listen",
                                      std::to_string(port_),
                                      "--upstream",
                                      std::to_string(upstreamPort),
                                      "--after",
                                      std::to_string(afterBytes),
                                      "--nth",
                                      std::to_string(nthDataConnection),
                                      "--mode",
                                      cut == Cut::CleanClose ? "fin"
                                      : cut == Cut::Stall    ? "stall"
                                                             : "rst"};
        if (cut == Cut::ResetWithControl) {
            args.push_back("--control");
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            if (!std::freopen(log.c_str(), "w", stderr)) {
                ::_exit(127);
            }
            std::vector<char*> argv;
            for (std::string& arg : args) {
                argv.push_back(arg.data());
            }
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        if (pid_ < 0) {
            throw std::runtime_error("fork failed");
        }
        WaitUntilListening();
    }
    ~CutProxy() {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    CutProxy(const CutProxy&) = delete;
    CutProxy& operator=(const CutProxy&) = delete;

    int Port() const { return port_; }
    // The proxy has cut a connection.
    bool Cut() const {
        std::ifstream in(dir_ / "cutproxy.log");
        const std::string text{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
        return text.find("cutting data connection") != std::string::npos;
    }

  private:
    static sockaddr_in Loopback(int port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }

    // Bounded: 200 tries 25 ms apart.
    void WaitUntilListening() const {
        for (int attempt = 0; attempt < 200; ++attempt) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            const sockaddr_in address = Loopback(port_);
            const bool up =
                ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
            ::close(fd);
            if (up) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        throw std::runtime_error("cutproxy did not start listening");
    }

    TempDir dir_;
    int port_;
    pid_t pid_ = -1;
};

}  // namespace quillav::test
