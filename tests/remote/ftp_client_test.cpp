// The FTP client against real servers on 127.0.0.1 (vsftpd and pyftpdlib, started by the CTest
// fixtures): every operation in plain and TLS, passive and active mode, certificate trust, and a
// cancel from inside processMessages.

#include "remote/ftp_client.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>

#include "platform/date_time.h"
#include "platform/settings_store.h"
#include "remote/certificate_trust.h"
#include "support/ftp_test_server.h"
#include "support/openssl_fingerprint.h"
#include "support/temp_dir.h"

namespace quillav::test {
namespace {

// Fills the string from a Mersenne Twister with a fixed seed, keeping the low 8 bits of each draw,
// so a given seed gives the same bytes on every run and a mismatch can be reproduced.
std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(random() & 0xFF);
    }
    return bytes;
}

// Writes in binary mode and truncates any earlier content; the temporary stream is closed at the
// end of the statement, so the file is complete before the next call reads or uploads it.
void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// Reads the whole file in binary mode, so the comparison is byte for byte with no newline
// translation.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ServerKey(const FtpTestServer& server) {
    return "127.0.0.1:" + std::to_string(server.port);
}

// A client for one fixture server with a private store for certificate trust and counters of
// its callbacks.
class FtpClientRig {
  public:
    // Only configures the client; TLS tests must call TrustServer before Connect, or the
    // certificate is refused.
    FtpClientRig(const FtpTestServer& server, bool tls, bool passive) : server_(server) {
        FtpClientSettings settings;
        settings.host = "127.0.0.1";
        settings.port = server.port;
        settings.user = server.user;
        settings.password = server.password;
        settings.tls = tls;
        settings.passive = passive;
        client.Configure(settings);
    }
    // Stores the fixture certificate's fingerprint under this server's key, which is what lets a
    // TLS Connect go through.
    void TrustServer() { trust.Trust(ServerKey(server_), OpensslFingerprint(server_.certificate)); }

    // Held by reference, so the server object passed in must outlive the rig.
    const FtpTestServer& server_;
    TempDir dir;
    // Members are built in declaration order: dir exists before the store opens its file in it,
    // and the store exists before trust and client use it.
    SettingsStore store{dir / "settings.db"};
    CertificateTrust trust{store};
    // Counts how many transfers reported a start; each Put or Get adds one.
    int workBegins = 0;
    // The byte count from the latest progress callback; after a complete transfer it equals the
    // file size.
    std::int64_t lastWork = 0;
    int messages = 0;
    // Optional hook run inside the message callback, letting a test act in the middle of a
    // transfer.
    std::function<void()> onMessages;
    // The lambdas count message calls and run onMessages, count transfer starts, and record
    // progress bytes; the last callback is left empty.
    FtpClient client{trust,
                     {[this] {
                          ++messages;
                          if (onMessages) {
                              onMessages();
                          }
                      },
                      [this] { ++workBegins; },
                      [this](std::int64_t bytes) { lastWork = bytes; },
                      {}}};
};

// One combination of fixture server, TLS and passive mode.
struct Mode {
    const char* server;
    bool tls;
    bool passive;
};

// For example {"vsftpd", true, false} gives "vsftpd_tls_active".
std::string ModeName(const ::testing::TestParamInfo<Mode>& info) {
    std::string name = info.param.server;
    name += info.param.tls ? "_tls" : "_plain";
    name += info.param.passive ? "_passive" : "_active";
    return name;
}

class FtpClientModes : public ::testing::TestWithParam<Mode> {
  protected:
    void SetUp() override {
        // Yields nothing when the environment does not name this server, and the test is skipped
        // rather than failed.
        server_ = FtpTestServerFromEnv(GetParam().server);
        if (!server_) {
            GTEST_SKIP() << GetParam().server << " fixture not running";
        }
        rig_ = std::make_unique<FtpClientRig>(*server_, GetParam().tls, GetParam().passive);
        rig_->TrustServer();
        rig_->client.Connect();
        // Each test in its own folder: the suites share the server.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // A parameterized test's name holds a '/', e.g. "Foo/vsftpd_tls_passive"; replacing it
        // keeps the folder a single path component.
        std::replace(name.begin(), name.end(), '/', '-');
        folder_ = "/" + name + "-" + std::to_string(::getpid());  // repeated runs, one server
        // MakeDir throws on an existing folder, so each test starts from an empty folder of its
        // own.
        rig_->client.MakeDir(folder_);
    }

    FtpClient& Client() { return rig_->client; }
    // For folder "/Foo-vsftpd_plain_active-42" and "a" this gives "/Foo-vsftpd_plain_active-42/a".
    std::string Remote(const std::string& name) const { return folder_ + "/" + name; }

    std::optional<FtpTestServer> server_;
    std::unique_ptr<FtpClientRig> rig_;
    std::string folder_;
};

TEST_P(FtpClientModes, TransfersRoundTripByteForByte) {
    // 3 * 1024 * 1024 + 17 = 3,145,745 random bytes.
    const std::string content = RandomBytes(3 * 1024 * 1024 + 17, 7);
    WriteFile(rig_->dir / "up.bin", content);

    Client().Put(rig_->dir / "up.bin", Remote("big.bin"));
    // Exactly one transfer start per transfer, and the last progress report is the whole file.
    EXPECT_EQ(rig_->workBegins, 1);
    EXPECT_EQ(rig_->lastWork, static_cast<std::int64_t>(content.size()));
    EXPECT_EQ(Client().Size(Remote("big.bin")), static_cast<std::int64_t>(content.size()));

    Client().Get(Remote("big.bin"), rig_->dir / "down.bin");
    EXPECT_EQ(rig_->workBegins, 2);
    EXPECT_EQ(rig_->lastWork, static_cast<std::int64_t>(content.size()));
    // EXPECT_TRUE on == rather than EXPECT_EQ, so a failure does not print megabytes of bytes.
    EXPECT_TRUE(ReadFile(rig_->dir / "down.bin") == content) << "downloaded bytes differ";

    // An empty file, and overwriting an existing local file with it.
    WriteFile(rig_->dir / "empty", "");
    Client().Put(rig_->dir / "empty", Remote("empty"));
    // down.bin still holds the 3 MiB download here, so an empty result proves the download
    // truncates the existing file.
    Client().Get(Remote("empty"), rig_->dir / "down.bin");
    EXPECT_EQ(ReadFile(rig_->dir / "down.bin"), "");
    // The message callback was called during the transfers.
    EXPECT_GT(rig_->messages, 0);

    // A refused download leaves the connection usable and the local file alone.
    EXPECT_THROW(Client().Get(Remote("missing"), rig_->dir / "untouched"), FtpError);
    // A refused RETR must not create the local file.
    EXPECT_FALSE(std::filesystem::exists(rig_->dir / "untouched"));
    EXPECT_TRUE(Client().Connected());
    // Noop succeeding shows that control replies are still in step after the refusal.
    Client().Noop();
}

TEST_P(FtpClientModes, ListingShowsDotFilesAndFolders) {
    WriteFile(rig_->dir / "x", "12345");
    Client().Put(rig_->dir / "x", Remote(".hidden"));
    Client().Put(rig_->dir / "x", Remote("plain.txt"));
    Client().MakeDir(Remote("sub"));
    Client().ChangeDir(folder_);

    const DirectoryListing listing = Client().List();
    std::map<std::string, ListingItemType> items;
    for (const auto& item : listing.items) {
        items[item.fileName] = item.itemType;
    }
    EXPECT_EQ(items, (std::map<std::string, ListingItemType>{{".hidden", ListingItemType::File},
                                                             {"plain.txt", ListingItemType::File},
                                                             {"sub", ListingItemType::Directory}}));
    // Every line of the listing was parsed into an item.
    EXPECT_TRUE(listing.unparsedLines.empty());
    EXPECT_THROW(Client().ChangeDir(Remote("nowhere")), FtpError);
    EXPECT_TRUE(Client().Connected());
}

TEST_P(FtpClientModes, NamesTimesAndRefusals) {
    WriteFile(rig_->dir / "a", "first");
    WriteFile(rig_->dir / "b", "second, longer");
    Client().Put(rig_->dir / "a", Remote("a"));
    Client().Put(rig_->dir / "b", Remote("b"));

    // A missing file: 0 and -1, no exception.
    EXPECT_EQ(Client().FileDate(Remote("missing")), 0.0);
    EXPECT_EQ(Client().Size(Remote("missing")), -1);

    // The tolerance 0.5 / 86400 is half a second on a scale where one day is 1.0.
    const DateTime when = EncodeDate(2001, 2, 3) + EncodeTime(4, 5, 6);
    Client().SetModTime(Remote("a"), when);
    EXPECT_NEAR(Client().FileDate(Remote("a")), when, 0.5 / 86400);
    EXPECT_THROW(Client().SetModTime(Remote("missing"), when), FtpError);
    // Asked all at once, each reply still goes with its own file, and the next command with
    // its own reply.
    const std::vector<DateTime> dates =
        Client().FileDates({Remote("a"), Remote("missing"), Remote("b"), Remote("a")});
    // Duplicates and misses keep their places: one date per name asked, in the order asked.
    ASSERT_EQ(dates.size(), 4u);
    EXPECT_NEAR(dates[0], when, 0.5 / 86400);
    EXPECT_EQ(dates[1], 0.0);
    EXPECT_EQ(dates[2], Client().FileDate(Remote("b")));
    // b was uploaded just now, so its time lies after the 2001 date set on a.
    EXPECT_GT(dates[2], when);
    EXPECT_EQ(dates[3], dates[0]);
    // A name no command can carry has no time, and costs the others theirs nothing.
    EXPECT_EQ(Client().FileDates({Remote("a\rb"), Remote("a"), Remote(std::string("a\0b", 3)),
                                  Remote("b\nc"), Remote("b")}),
              (std::vector<DateTime>{0, dates[0], 0, 0, dates[2]}));
    // Unlike FileDates, a single FileDate with a newline in the name throws, and the connection
    // survives it.
    EXPECT_THROW(Client().FileDate(Remote("a\nMDTM b")), FtpError);
    EXPECT_TRUE(Client().Connected());
    // 14 is the length of "second, longer".
    EXPECT_EQ(Client().Size(Remote("b")), 14);

    Client().Rename(Remote("b"), Remote("a"));  // over an existing file
    EXPECT_EQ(Client().Size(Remote("a")), 14);
    EXPECT_EQ(Client().Size(Remote("b")), -1);
    EXPECT_THROW(Client().Rename(Remote("b"), Remote("c")), FtpError);

    // Still holds a, so RemoveDir is refused.
    EXPECT_THROW(Client().RemoveDir(folder_), FtpError);  // not empty
    EXPECT_THROW(Client().MakeDir(folder_), FtpError);    // exists
    Client().Delete(Remote("a"));
    EXPECT_THROW(Client().Delete(Remote("a")), FtpError);
    // After a is deleted the folder is empty; this test removes its own folder, the others leave
    // theirs.
    Client().RemoveDir(folder_);
    EXPECT_TRUE(Client().Connected());
}

// All eight combinations of two servers, plain or TLS, passive or active.
INSTANTIATE_TEST_SUITE_P(
    Servers, FtpClientModes,
    ::testing::Values(Mode{"vsftpd", false, true}, Mode{"vsftpd", false, false},
                      Mode{"vsftpd", true, true}, Mode{"vsftpd", true, false},
                      Mode{"pyftpdlib", false, true}, Mode{"pyftpdlib", false, false},
                      Mode{"pyftpdlib", true, true}, Mode{"pyftpdlib", true, false}),
    ModeName);

// Tests that build their own rigs and need only the server name as parameter.
class FtpClientServers : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        server_ = FtpTestServerFromEnv(GetParam());
        if (!server_) {
            GTEST_SKIP() << GetParam() << " fixture not running";
        }
    }
    std::optional<FtpTestServer> server_;
};

TEST_P(FtpClientServers, UntrustedCertificateIsRefusedWithItsFingerprint) {
    FtpClientRig rig(*server_, true, true);
    const std::string fingerprint = OpensslFingerprint(server_->certificate);
    // Returns the certificate error Connect throws, or nothing when Connect succeeds.
    const auto refusal = [&]() -> std::optional<FtpCertificateError> {
        try {
            rig.client.Connect();
        } catch (const FtpCertificateError& error) {
            return error;
        }
        return std::nullopt;
    };

    auto error = refusal();  // self-signed, never trusted
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Fingerprint(), fingerprint);
    EXPECT_EQ(error->Server(), ServerKey(*server_));
    // No fingerprint was stored before, so the refusal is not reported as a change.
    EXPECT_FALSE(error->Changed());
    EXPECT_FALSE(rig.client.Connected());

    // Trusting a different fingerprint of the same length makes the next refusal a change, while
    // it still reports the server's real fingerprint.
    rig.trust.Trust(ServerKey(*server_), std::string(fingerprint.size(), 'A'));
    error = refusal();  // another certificate was trusted before
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->Changed());
    EXPECT_EQ(error->Fingerprint(), fingerprint);

    rig.trust.Trust(ServerKey(*server_), fingerprint);
    rig.client.Connect();
    EXPECT_TRUE(rig.client.Connected());
}

// The client certificate file is used only when it exists; one that exists must load.
TEST_P(FtpClientServers, ClientCertificateOnlyFromAnExistingFile) {
    TempDir dir;
    std::ofstream(dir / "broken.pem") << "not a certificate";
    const std::filesystem::path combined = server_->certificate.parent_path() / "combined.pem";
    const struct {
        std::filesystem::path file;
        bool connects;
    } cases[] = {{dir / "missing.pem", true}, {combined, true}, {dir / "broken.pem", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        FtpClientRig rig(*server_, true, true);
        rig.TrustServer();
        // Starts from the rig's current settings so only the client certificate differs.
        FtpClientSettings settings = rig.client.Settings();
        settings.clientCertificate = c.file;
        rig.client.Configure(settings);
        if (c.connects) {
            rig.client.Connect();
            EXPECT_TRUE(rig.client.Connected());
        } else {
            EXPECT_THROW(rig.client.Connect(), FtpConnectionError);
        }
    }
}

TEST_P(FtpClientServers, RefusedLoginNamesNoPassword) {
    // A copy with only the password changed; it lives until the end of the test, so the rig's
    // reference stays valid.
    FtpTestServer wrong = *server_;
    wrong.password = "not-the-Pa55word";
    FtpClientRig rig(wrong, false, true);
    try {
        rig.client.Connect();
        FAIL() << "log-in accepted";
    } catch (const FtpError& error) {
        // The error message must not echo the password that was sent.
        EXPECT_EQ(std::string(error.what()).find(wrong.password), std::string::npos)
            << error.what();
    }
    EXPECT_FALSE(rig.client.Connected());
}

// A cancel from the window: processMessages calls Abort(), Disconnect() or both in the middle
// of a download. The download fails at once, moves no further bytes, and the client connects
// again afterwards.
TEST_P(FtpClientServers, CancelFromProcessMessagesEndsDownloadAtOnce) {
    const auto big = server_->data / "cancel-big.bin";
    // 48 MiB written straight into the served folder, large enough that the cancel falls well
    // inside the transfer.
    WriteFile(big, RandomBytes(48 * 1024 * 1024, 3));
    enum Cancel { AbortOnly, DisconnectOnly, Both };
    for (const Cancel cancel : {AbortOnly, DisconnectOnly, Both}) {
        for (const bool tls : {false, true}) {
            SCOPED_TRACE("cancel " + std::to_string(cancel) + (tls ? " tls" : " plain"));
            FtpClientRig rig(*server_, tls, true);
            rig.TrustServer();
            rig.client.Connect();
            bool cancelled = false;
            std::int64_t bytesAtCancel = 0;
            rig.onMessages = [&] {
                // Fires once, at the first message call after more than 262,144 bytes were
                // reported.
                if (!cancelled && rig.lastWork > 256 * 1024) {
                    cancelled = true;
                    bytesAtCancel = rig.lastWork;
                    if (cancel != DisconnectOnly) {
                        rig.client.Abort();
                    }
                    if (cancel != AbortOnly) {
                        rig.client.Disconnect();
                    }
                }
            };
            EXPECT_THROW(rig.client.Get("/cancel-big.bin", rig.dir / "part"), FtpConnectionError);
            EXPECT_TRUE(cancelled);
            // No progress was reported after the cancel.
            EXPECT_EQ(rig.lastWork, bytesAtCancel);
            EXPECT_FALSE(rig.client.Connected());

            // Cleared so the reconnect and Size below run without the cancel hook.
            rig.onMessages = nullptr;
            rig.client.Connect();
            // 48 * 1024 * 1024 = 50,331,648; the server's file is untouched by the cancelled
            // download.
            EXPECT_EQ(rig.client.Size("/cancel-big.bin"), 48 * 1024 * 1024);
        }
    }
    // The data folder is shared with the other suites, so the large file is removed afterwards.
    std::filesystem::remove(big);
}

INSTANTIATE_TEST_SUITE_P(Servers, FtpClientServers, ::testing::Values("vsftpd", "pyftpdlib"));

}  // namespace
}  // namespace quillav::test
