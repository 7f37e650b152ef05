// The FTP client against a pyftpdlib server that misbehaves on purpose (its fault-injection
// flags): missing and refusing commands give the documented results, and a data connection cut
// in the middle of a transfer never looks like success, in plain FTP and under TLS.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>

#include "platform/date_time.h"
#include "platform/settings_store.h"
#include "remote/certificate_trust.h"
#include "remote/ftp_client.h"
#include "support/faulty_ftp_server.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace quillav::test {
namespace {

constexpr int kCutAfter = 1000000;

class FtpClientFaults : public ::testing::TestWithParam<bool> {
  protected:
    static void SetUpTestSuite() {
        server_ = new FaultyFtpServer("--disable MDTM,MLST --broken SIZE --cut-after " +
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

    static FaultyFtpServer* server_;
    TempDir dir_;
    SettingsStore store_{dir_ / "settings.db"};
    CertificateTrust trust_{store_};
    FtpClient client_{trust_, {}};
};

FaultyFtpServer* FtpClientFaults::server_ = nullptr;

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
