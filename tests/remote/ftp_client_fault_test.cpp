// The FTP client against a pyftpdlib server that misbehaves on purpose (its fault-injection
// flags): missing and refusing commands give the documented results, and a data connection cut
// in the middle of a transfer never looks like success, in plain FTP and under TLS.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>

#include "platform/date_time.h"
#include "platform/settings_store.h"
#include "remote/certificate_trust.h"
#include "remote/ftp_client.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace quillav::test {
namespace {

constexpr int kCutAfter = 1000000;

int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// One pyftpdlib server of the fixture scripts with fault flags, for this suite alone.
class FaultyServer {
  public:
    explicit FaultyServer(const std::string& faults)
        : port_(FreePort()), state_("/tmp/quillav-ftpclient-faults-" + std::to_string(port_)) {
        const auto result = Script("start.sh", faults);
        if (result.exitCode != 0) {
            throw std::runtime_error("pyftpdlib did not start: " + result.err);
        }
    }
    ~FaultyServer() {
        Script("stop.sh", "");
        std::filesystem::remove_all(state_);
    }
    int Port() const { return port_; }
    std::filesystem::path Data() const { return state_ / "data"; }
    std::filesystem::path Certificate() const { return state_ / "cert.pem"; }

  private:
    ProcessResult Script(const std::string& name, const std::string& faults) const {
        return RunProcess({"/bin/bash", QUILLAV_FTP_FIXTURE_SCRIPTS "/pyftpdlib/" + name},
                          {{"FTP_PORT", std::to_string(port_)},
                           {"FTP_PASV_MIN", std::to_string(FreePort())},
                           {"FTP_STATE", state_.string()},
                           {"FTP_TLS", "explicit"},
                           {"FTP_DATA_RESET", "1"},
                           {"QUILLAV_FTP_PREFIX", QUILLAV_FTP_PREFIX},
                           {"PYFTPDLIB_ARGS", faults}});
    }

    int port_;
    std::filesystem::path state_;
};

class FtpClientFaults : public ::testing::TestWithParam<bool> {
  protected:
    static void SetUpTestSuite() {
        server_ = new FaultyServer("--disable MDTM,MLST --broken SIZE --cut-after " +
                                   std::to_string(kCutAfter));
        std::mt19937 random(11);
        std::string bytes(3 * kCutAfter, '\0');
        for (char& c : bytes) {
            c = static_cast<char>(random() & 0xFF);
        }
        std::ofstream(server_->Data() / "big.bin", std::ios::binary) << bytes;
        std::ofstream(server_->Data() / "small.txt", std::ios::binary) << "small";
        std::ofstream(server_->Data() / ".dotfile", std::ios::binary) << "dot";
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    void SetUp() override {
        const auto fingerprint =
            RunProcess({"/usr/bin/openssl", "x509", "-in", server_->Certificate().string(),
                        "-noout", "-fingerprint", "-sha256"})
                .out;
        trust_.Trust("127.0.0.1:" + std::to_string(server_->Port()),
                     fingerprint.substr(fingerprint.find('=') + 1, 95));
        FtpClientSettings settings;
        settings.host = "127.0.0.1";
        settings.port = server_->Port();
        settings.user = "ftptest";
        settings.password = "ftptest-pw";
        settings.tls = GetParam();
        client_.Configure(settings);
        client_.Connect();
    }

    static FaultyServer* server_;
    TempDir dir_;
    SettingsStore store_{dir_ / "settings.db"};
    CertificateTrust trust_{store_};
    FtpClient client_{trust_, {}};
};

FaultyServer* FtpClientFaults::server_ = nullptr;

TEST_P(FtpClientFaults, MissingOrRefusingCommandsGiveNoValueAndNoError) {
    EXPECT_EQ(client_.FileDate("/small.txt"), 0.0);  // MDTM unknown (500)
    EXPECT_EQ(client_.Size("/small.txt"), -1);       // SIZE refused (550)
    EXPECT_TRUE(client_.Connected());

    // Without MLST the listing comes from "LIST -a", dot files included.
    client_.ChangeDir("/");
    std::set<std::string> names;
    for (const auto& item : client_.List().items) {
        names.insert(item.fileName);
    }
    EXPECT_EQ(names, (std::set<std::string>{".dotfile", "big.bin", "small.txt"}));
}

TEST_P(FtpClientFaults, CutTransfersRaise) {
    EXPECT_THROW(client_.Get("/big.bin", dir_ / "big.bin"), FtpError);
    EXPECT_LT(std::filesystem::file_size(dir_ / "big.bin"), 3u * kCutAfter);

    if (!client_.Connected()) {
        client_.Connect();
    }
    std::ofstream(dir_ / "up.bin", std::ios::binary) << std::string(3 * kCutAfter, 'u');
    EXPECT_THROW(client_.Put(dir_ / "up.bin", "/up.bin"), FtpError);

    // Below the cut a transfer works, on a new connection where the cut dropped the old one.
    if (!client_.Connected()) {
        client_.Connect();
    }
    client_.Get("/small.txt", dir_ / "small.txt");
    std::ifstream in(dir_ / "small.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "small");
}

std::string TlsName(const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "tls" : "plain";
}

INSTANTIATE_TEST_SUITE_P(PlainAndTls, FtpClientFaults, ::testing::Bool(), TlsName);

}  // namespace
}  // namespace quillav::test
