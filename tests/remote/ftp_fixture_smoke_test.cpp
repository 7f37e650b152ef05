// Proves that the CTest FTP fixtures start real servers that the tests can reach, log in to and
// whose served folder is the one the environment names. Uses a bare socket on purpose: it checks
// the fixture, not the engine's FTP client.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "support/ftp_test_server.h"

namespace quillav::test {
namespace {

struct Reply {
    int code;
    std::string line;
};

// A blocking control connection to 127.0.0.1 that reads whole, also multi-line, replies.
class ControlConnection {
  public:
    explicit ControlConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        if (fd_ < 0) {
            Fail("socket");
        }
        // only so that a silent server fails the test instead of hanging it
        timeval limit{};
        limit.tv_sec = 20;
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            Fail("connect to 127.0.0.1:" + std::to_string(port));
        }
    }
    ~ControlConnection() { ::close(fd_); }
    ControlConnection(const ControlConnection&) = delete;
    ControlConnection& operator=(const ControlConnection&) = delete;

    // The next complete reply; for a multi-line one its last line.
    Reply ReadReply() {
        std::string line = ReadLine();
        if (line.size() < 4 || line.find_first_not_of("0123456789") != 3) {
            throw std::runtime_error("malformed reply: " + line);
        }
        if (line[3] == '-') {
            const std::string last = line.substr(0, 3) + ' ';
            do {
                line = ReadLine();
            } while (line.rfind(last, 0) != 0);
        }
        return Reply{std::stoi(line.substr(0, 3)), line};
    }

    Reply Command(std::string_view line) {
        const std::string wire = std::string(line) + "\r\n";
        if (::send(fd_, wire.data(), wire.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(wire.size())) {
            Fail("send");
        }
        return ReadReply();
    }

  private:
    std::string ReadLine() {
        for (;;) {
            const auto end = buffer_.find("\r\n");
            if (end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 2);
                return line;
            }
            char chunk[512];
            const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
            if (got <= 0) {
                Fail(got == 0 ? "server closed the connection" : "recv");
            }
            buffer_.append(chunk, static_cast<size_t>(got));
        }
    }

    [[noreturn]] static void Fail(const std::string& what) {
        throw std::runtime_error(what + ": " + std::strerror(errno));
    }

    int fd_;
    std::string buffer_;
};

// The servers this suite registers with FTP_SERVERS in CMakeLists.txt.
class FtpFixtureTest : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        const auto server = FtpTestServerFromEnv(GetParam());
        ASSERT_TRUE(server) << FtpTestEnvName(GetParam(), "PORT")
                            << " is not set: run this suite through ctest, whose fixture "
                               "starts the server";
        server_ = *server;
    }

    int LogIn(ControlConnection& control) const {
        EXPECT_EQ(control.ReadReply().code, 220);
        EXPECT_EQ(control.Command("USER " + server_.user).code, 331);
        return control.Command("PASS " + server_.password).code;
    }

    FtpTestServer server_;
};

TEST_P(FtpFixtureTest, AcceptsTheTestLogin) {
    ControlConnection control(server_.port);
    EXPECT_EQ(LogIn(control), 230);
    EXPECT_EQ(control.Command("QUIT").code, 221);
}

TEST_P(FtpFixtureTest, ServesTheAnnouncedDataFolder) {
    const std::string name = std::string("smoke-") + GetParam() + ".bin";
    const auto file = server_.data / name;
    std::ofstream(file, std::ios::binary) << std::string(1234, 'q');
    ControlConnection control(server_.port);
    ASSERT_EQ(LogIn(control), 230);
    EXPECT_EQ(control.Command("TYPE I").code, 200);
    EXPECT_EQ(control.Command("SIZE " + name).line, "213 1234");
    EXPECT_EQ(control.Command("SIZE missing-" + name).code, 550);
    std::filesystem::remove(file);
}

TEST_P(FtpFixtureTest, OffersExplicitTlsWithTheAnnouncedCertificate) {
    std::ifstream pem(server_.certificate);
    std::string firstLine;
    std::getline(pem, firstLine);
    EXPECT_EQ(firstLine, "-----BEGIN CERTIFICATE-----");
    ControlConnection control(server_.port);
    EXPECT_EQ(control.ReadReply().code, 220);
    EXPECT_EQ(control.Command("AUTH TLS").code, 234);
}

// The client's TLS tests run on both servers; this pins which TLS version each one speaks, so
// that both versions are covered: vsftpd the newest, pyftpdlib at most TLS 1.2.
TEST_P(FtpFixtureTest, NegotiatesTheExpectedTlsVersion) {
    const std::string expected = std::string(GetParam()) == "pyftpdlib"
                                     ? "Protocol version: TLSv1.2"
                                     : "Protocol version: TLSv1.3";
    const std::string command =
        "openssl s_client -brief -starttls ftp -connect 127.0.0.1:" + std::to_string(server_.port) +
        " </dev/null 2>&1";
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) {
            output += buffer;
        }
        ::pclose(pipe);
    }
    EXPECT_NE(output.find(expected), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(smoke, FtpFixtureTest, ::testing::Values("vsftpd", "pyftpdlib"),
                         [](const auto& paramInfo) { return std::string(paramInfo.param); });

}  // namespace
}  // namespace quillav::test
