// Commands sent together against servers that cannot take them (pyftpdlib of the fixture
// scripts with --together): one that reads the first command of a read and drops the rest,
// one that closes the connection, one that carries out every command but answers only the
// last. Every call gives what it gives on an honest server, and the client goes on one
// command at a time, saying so once.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/date_time.h"
#include "platform/local_files.h"
#include "platform/settings_store.h"
#include "remote/certificate_trust.h"
#include "remote/ftp_client.h"
#include "support/one_command_server.h"
#include "support/served_folder.h"
#include "support/temp_dir.h"

namespace quillav::test {
namespace {

namespace fs = std::filesystem;

const DateTime kTimeA = EncodeDateTime({2021, 3, 4}, {5, 6, 7});
const DateTime kTimeB = EncodeDateTime({2022, 8, 9}, {10, 11, 12});
const DateTime kTimeSet = EncodeDateTime({2023, 1, 2}, {3, 4, 6});

// The first call a fresh connection makes with commands that may go together.
enum class FirstCall { Times, Rename, SetTime };

struct Case {
    const char* together;  // the server's --together
    FirstCall first;
    bool losesCommands;
    std::size_t readsAfterFirst;  // reads of the server that held several commands
    std::size_t readsAtEnd;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.together << " server, first call " << static_cast<int>(c.first);
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    static const char* const kCalls[] = {"Times", "Rename", "SetTime"};
    std::string name =
        std::string(info.param.together) + "_" + kCalls[static_cast<int>(info.param.first)];
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

void PutFile(const fs::path& file, const std::string& text, DateTime time) {
    std::ofstream(file, std::ios::binary) << text;
    SetLocalFileModTime(file, time);
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FtpClientBatches : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        server_ = StartOneCommandServer(GetParam().together);
        PutFile(server_->Data() / "a.txt", "content a", kTimeA);
        PutFile(server_->Data() / "b.txt", "content b", kTimeB);
        PutFile(server_->Data() / "new.quillav", "new content", kTimeB);
        // only asked for their times
        PutFile(server_->Data() / "c.txt", "content c", kTimeA);
        PutFile(server_->Data() / "d.txt", "content d", kTimeB);
        HandToServer(server_->Data(), server_->Data());
        FtpClientSettings settings;
        settings.host = "127.0.0.1";
        settings.port = server_->Port();
        settings.user = "ftptest";
        settings.password = "ftptest-pw";
        client_.Configure(settings);
        client_.Connect();
    }

    void CheckTimes() {
        EXPECT_EQ(client_.FileDates({"/c.txt", "/missing.txt", "/d.txt"}),
                  (std::vector<DateTime>{kTimeA, 0, kTimeB}));
    }
    void CheckRename() {
        client_.Rename("/new.quillav", "/a.txt");
        EXPECT_EQ(ReadFile(server_->Data() / "a.txt"), "new content");
        EXPECT_FALSE(fs::exists(server_->Data() / "new.quillav"));
    }
    void CheckSetTime() {
        client_.SetModTime("/b.txt", kTimeSet);
        EXPECT_EQ(GetLocalFileModTime(server_->Data() / "b.txt"), kTimeSet);
    }
    void Call(FirstCall call) {
        switch (call) {
            case FirstCall::Times:
                return CheckTimes();
            case FirstCall::Rename:
                return CheckRename();
            case FirstCall::SetTime:
                return CheckSetTime();
        }
    }

    std::unique_ptr<FaultyFtpServer> server_;
    TempDir dir_;
    SettingsStore store_{dir_ / "settings.db"};
    CertificateTrust trust_{store_};
    int notices_ = 0;
    FtpClient client_{trust_, {{}, {}, {}, [this] { ++notices_; }}};
};

TEST_P(FtpClientBatches, EveryCallGivesTheHonestResultAndTheClientGoesOnOneByOne) {
    const Case c = GetParam();
    Call(c.first);
    EXPECT_EQ(client_.SendsOneCommandAtATime(), c.losesCommands);
    EXPECT_EQ(server_->LogLines(kTogetherRead), c.readsAfterFirst);

    for (const FirstCall call : {FirstCall::Times, FirstCall::Rename, FirstCall::SetTime}) {
        if (call != c.first) {
            Call(call);
        }
    }
    CheckTimes();
    EXPECT_EQ(client_.SendsOneCommandAtATime(), c.losesCommands);
    EXPECT_EQ(notices_, c.losesCommands ? 1 : 0);
    EXPECT_EQ(server_->LogLines(kTogetherRead), c.readsAtEnd);
    EXPECT_TRUE(client_.Connected());
}

// An honest server sees one read with several commands per call (four calls). The others see
// the first call's commands together once, and then no more: but a connection closed over
// them proves nothing until it closes again over the same commands on a new connection.
INSTANTIATE_TEST_SUITE_P(Kinds, FtpClientBatches,
                         ::testing::Values(Case{"answer", FirstCall::Times, false, 1, 4},
                                           Case{"close-once", FirstCall::Times, false, 2, 5},
                                           Case{"first", FirstCall::Times, true, 1, 1},
                                           Case{"first", FirstCall::Rename, true, 1, 1},
                                           Case{"first", FirstCall::SetTime, true, 1, 1},
                                           Case{"close", FirstCall::Times, true, 2, 2},
                                           Case{"close", FirstCall::Rename, true, 2, 2},
                                           Case{"close", FirstCall::SetTime, true, 2, 2},
                                           Case{"last", FirstCall::Times, true, 1, 1},
                                           Case{"last", FirstCall::Rename, true, 1, 1},
                                           Case{"last", FirstCall::SetTime, true, 1, 1}),
                         CaseName);

// A run that knows the server takes one command at a time sends nothing together, also after
// a reconnect.
TEST(FtpClientOneByOne, NothingGoesTogetherOnceAsked) {
    const auto started = StartOneCommandServer("first");
    FaultyFtpServer& server = *started;
    PutFile(server.Data() / "a.txt", "a", kTimeA);
    TempDir dir;
    SettingsStore store{dir / "settings.db"};
    CertificateTrust trust{store};
    FtpClient client{trust, {}};
    FtpClientSettings settings;
    settings.host = "127.0.0.1";
    settings.port = server.Port();
    settings.user = "ftptest";
    settings.password = "ftptest-pw";
    client.Configure(settings);
    client.SendOneCommandAtATime(true);
    client.Connect();
    client.Disconnect();
    client.Connect();

    EXPECT_EQ(client.FileDates({"/a.txt", "/missing", "/a.txt"}),
              (std::vector<DateTime>{kTimeA, 0, kTimeA}));
    EXPECT_EQ(server.LogLines(kTogetherRead), 0u);
    EXPECT_TRUE(client.SendsOneCommandAtATime());
}

}  // namespace
}  // namespace quillav::test
