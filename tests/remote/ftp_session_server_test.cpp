// The session against real servers: connect and retry, folders, keep-alive, certificates and
// the cancel button.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "remote/ftp_session.h"
#include "remote/server_certificate.h"
#include "support/ftp_session_rig.h"
#include "support/ftp_test_server.h"
#include "support/vsftpd_trace.h"

namespace quillav::test {
namespace {

using std::chrono::milliseconds;

constexpr std::int64_t MiB = 1024 * 1024;

// --- against real servers ------------------------------------------------------------------

class SessionOnServer : public testing::TestWithParam<const char*> {
  protected:
    // SetUp reads the server named by the test parameter. The ASSERT stops the test before any
    // case runs against an empty server_, and every test below reads server_ for credentials, port
    // and data folder.
    void SetUp() override {
        const auto server = FtpTestServerFromEnv(GetParam());
        ASSERT_TRUE(server) << "run this suite through ctest, whose fixture starts the server";
        server_ = *server;
    }

    // A ProcessMessages that comes right after a retry wait's sleep; the client's own calls
    // during blocking waits do not move the fixed clock.
    static void CountWaitRounds(FtpSessionRig& rig, int& rounds) {
        // The lambda keeps its own copy of the last sleep total. A ProcessMessages call counts as
        // a round only when the clock's slept time has grown since the previous call, so repeated
        // calls inside one blocking wait add nothing.
        rig.view.onProcessMessages = [&rig, &rounds, slept = milliseconds(0)]() mutable {
            if (rig.clock.Slept() != slept) {
                slept = rig.clock.Slept();
                ++rounds;
            }
        };
    }

    // The fixture server with explicit TLS.
    FtpConnection TlsConnection() const {
        FtpConnection connection;
        connection.host = "127.0.0.1";
        connection.user = server_.user;
        connection.password = server_.password;
        connection.ssl = true;
        connection.sslMethod = 1;
        return connection;
    }

    FtpTestServer server_;
};

// With a reachable server and the right credentials, the first attempt succeeds. The clock has
// slept nothing and no error text is left behind.
TEST_P(SessionOnServer, ConnectsAtTheFirstAttemptWithoutWaiting) {
    FtpSessionRig rig;
    rig.UseServer(server_);
    EXPECT_TRUE(rig.session.ConnectWithRetry());
    EXPECT_TRUE(rig.session.Client().Connected());
    EXPECT_EQ(rig.clock.Slept(), milliseconds(0));
    EXPECT_EQ(rig.session.LastConnectError(), "");
    rig.session.DropConnection();
    EXPECT_FALSE(rig.session.Client().Connected());
}

TEST_P(SessionOnServer, EnterFolderConnectsFirstAndFailsOnAMissingFolder) {
    // The folder gets exactly one child, so the listing after EnterFolder proves the working
    // folder changed. EnterFolder on an unconnected session connects by itself, and a missing
    // folder yields false rather than an exception.
    std::filesystem::create_directories(server_.data / "session-enter" / "inner");
    FtpSessionRig rig;
    rig.UseServer(server_);
    ASSERT_FALSE(rig.session.Client().Connected());
    EXPECT_TRUE(rig.session.EnterFolder("/session-enter"));
    EXPECT_TRUE(rig.session.Client().Connected());
    const DirectoryListing listing = rig.session.Client().List();
    ASSERT_EQ(listing.items.size(), 1u);
    EXPECT_EQ(listing.items[0].fileName, "inner");
    EXPECT_FALSE(rig.session.EnterFolder("/session-enter/missing"));
    EXPECT_TRUE(rig.session.EnterFolder("/"));
    rig.session.DropConnection();
}

TEST_P(SessionOnServer, CancelRunMakesABlockedTransferFailAndDropsTheConnection) {
    // The file name carries the server parameter, so the two instantiations never share a file in
    // the data folder.
    const std::string name = std::string("session-cancel-") + GetParam() + ".bin";
    std::ofstream(server_.data / name, std::ios::binary) << std::string(8 * MiB, 'x');
    FtpSessionRig rig;
    rig.UseServer(server_);
    ASSERT_TRUE(rig.session.ConnectWithRetry());
    // Progress callbacks reach ProcessMessages only when FTPSize is positive, as the unknown-size
    // progress test shows. Without this line the cancel hook would never run during the download.
    rig.state.FTPSize = 8 * MiB;
    // The guard makes CancelRun happen once; later ProcessMessages calls while the transfer
    // unwinds leave the session alone.
    rig.view.onProcessMessages = [&rig] {
        if (!rig.state.ExecutionCancelled) {
            rig.session.CancelRun();
        }
    };
    EXPECT_THROW(rig.session.Client().Get("/" + name, rig.dir / name), FtpError);
    EXPECT_TRUE(rig.state.ExecutionCancelled);
    EXPECT_FALSE(rig.session.Client().Connected());
    std::filesystem::remove(server_.data / name);
}

TEST_P(SessionOnServer, AnUntrustedCertificateFailsTheConnectUntilTheUserTrustsIt) {
    FtpSessionRig rig;
    rig.UseServer(server_);
    FtpConnection connection = TlsConnection();
    rig.session.ApplyConnection(connection);
    // With ExecutionCancelled set, ConnectWithRetry stops after the first failure instead of
    // waiting for another attempt.
    rig.state.ExecutionCancelled = true;  // one attempt is enough

    ASSERT_FALSE(rig.session.ConnectWithRetry());
    const auto& failure = rig.session.LastCertificateError();
    ASSERT_TRUE(failure.has_value()) << rig.session.LastConnectError();
    EXPECT_EQ(failure->Server(), "127.0.0.1:" + std::to_string(server_.port));
    EXPECT_FALSE(failure->Fingerprint().empty());
    EXPECT_FALSE(rig.session.LastConnectError().empty());

    // Trusting the exact server and fingerprint taken from the failure lets the next attempt pass
    // verification and clears both error fields.
    rig.trust.Trust(failure->Server(), failure->Fingerprint());
    EXPECT_TRUE(rig.session.ConnectWithRetry());
    EXPECT_FALSE(rig.session.LastCertificateError().has_value());
    EXPECT_EQ(rig.session.LastConnectError(), "");

    // back to plain FTP while connected: the connection is dropped so that the switch applies
    connection.ssl = false;
    // Applying a changed TLS switch to a connected session drops the connection, so the next
    // ConnectWithRetry starts fresh in plain FTP.
    rig.session.ApplyConnection(connection);
    EXPECT_FALSE(rig.session.Client().Connected());
    EXPECT_FALSE(rig.session.Client().Settings().tls);
    EXPECT_TRUE(rig.session.ConnectWithRetry());
    rig.session.DropConnection();
}

// Another try cannot make a certificate trusted: the log-in fails at once, and the reason names
// the server and the fingerprint(s) so that the user can check them and trust the certificate.
TEST_P(SessionOnServer, ACertificateNobodyTrustsIsNotRetriedAndItsReasonSaysWhy) {
    FtpSessionRig rig;
    rig.UseServer(server_);
    FtpConnection connection = TlsConnection();
    rig.session.ApplyConnection(connection);
    const std::string server = "127.0.0.1:" + std::to_string(server_.port);

    // No cancel is set here, yet the clock shows no sleep: a certificate failure ends the retry
    // loop after one attempt.
    ASSERT_FALSE(rig.session.ConnectWithRetry());
    EXPECT_EQ(rig.clock.Slept(), milliseconds(0));
    ASSERT_TRUE(rig.session.LastCertificateError().has_value());
    const std::string fingerprint = rig.session.LastCertificateError()->Fingerprint();
    EXPECT_EQ(
        rig.session.CertificateRefusal(),
        "Das Zertifikat des Servers " + server +
            " ist nicht vertrauenswürdig (selbst signiert). SHA-256-Fingerabdruck: " + fingerprint);

    // Replacing the first two characters gives a different trusted fingerprint for the same
    // server. The refusal then switches to the wording that lists both the trusted and the current
    // fingerprint.
    const std::string earlier = "00" + fingerprint.substr(2);
    rig.trust.Trust(server, earlier);
    ASSERT_FALSE(rig.session.ConnectWithRetry());
    EXPECT_EQ(rig.clock.Slept(), milliseconds(0));
    EXPECT_EQ(rig.session.CertificateRefusal(),
              "Das Zertifikat des Servers " + server +
                  " hat sich geändert, seit ihm vertraut wurde (selbst signiert). Vertrauter "
                  "SHA-256-Fingerabdruck: " +
                  earlier + ", jetziger SHA-256-Fingerabdruck: " + fingerprint);

    // what the trust command shows before the user decides
    const ServerCertificate shown =
        FetchServerCertificate("127.0.0.1", server_.port, milliseconds(10000));
    EXPECT_EQ(shown.server, server);
    EXPECT_EQ(shown.fingerprint, fingerprint);
    EXPECT_FALSE(shown.verified);
    EXPECT_EQ(shown.verdict, "selbst signiert");
    EXPECT_EQ(shown.subject, "CN=127.0.0.1");
    EXPECT_EQ(shown.issuer, "CN=127.0.0.1");
    // Validity times read as day.month.year and a 24-hour time in UTC. The regex checks only the
    // shape, because the test knows no exact dates.
    const std::regex moment(R"(\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d UTC)");
    EXPECT_TRUE(std::regex_match(shown.validFrom, moment)) << shown.validFrom;
    EXPECT_TRUE(std::regex_match(shown.validUntil, moment)) << shown.validUntil;
    EXPECT_NE(shown.validFrom, shown.validUntil);

    // once trusted, the same certificate connects
    rig.trust.Trust(server, fingerprint);
    rig.session.ApplyConnection(connection);
    EXPECT_TRUE(rig.session.ConnectWithRetry());
    EXPECT_EQ(rig.session.CertificateRefusal(), std::nullopt);
    rig.session.DropConnection();
}

// The generator turns each parameter into the test name suffix, for example
// Servers/SessionOnServer.ConnectsAtTheFirstAttemptWithoutWaiting/vsftpd.
INSTANTIATE_TEST_SUITE_P(Servers, SessionOnServer, testing::Values("vsftpd", "pyftpdlib"),
                         [](const auto& paramInfo) { return std::string(paramInfo.param); });

// vsftpd: its protocol trace shows what reached the server, and it refuses a wrong password
// after a short delay (pyftpdlib waits three seconds per failure).
class SessionOnVsftpd : public SessionOnServer {};

// The wrong password makes every log-in fail. 200 counted rounds over 10000 ms is an average of 50
// ms of sleep between ProcessMessages calls. The error text must not echo the password.
TEST_P(SessionOnVsftpd, GivesUpAfterThreeRefusedLoginsAndTenSecondsOfWaiting) {
    FtpSessionRig rig;
    rig.UseServer(server_, "wrong-secret-pw");
    int rounds = 0;
    CountWaitRounds(rig, rounds);

    EXPECT_FALSE(rig.session.ConnectWithRetry());

    EXPECT_EQ(rig.clock.Slept(), milliseconds(10000));
    EXPECT_EQ(rounds, 200);
    EXPECT_FALSE(rig.session.Client().Connected());
    EXPECT_FALSE(rig.session.LastConnectError().empty());
    EXPECT_EQ(rig.session.LastConnectError().find("wrong-secret-pw"), std::string::npos);
    EXPECT_FALSE(rig.session.LastCertificateError().has_value());
}

TEST_P(SessionOnVsftpd, EnterFolderChangesToTheFolderWithItsSlash) {
    std::filesystem::create_directories(server_.data / "data");
    FtpSessionRig rig;
    rig.UseServer(server_);
    ASSERT_TRUE(rig.session.EnterFolder("/data"));
    ASSERT_TRUE(rig.session.EnterFolder("/"));
    // The Size call sends one more command, whose path carries the marker name handed to
    // VsftpdSessionCommands. Only the CWD commands are then kept from what it returns.
    rig.session.Client().Size("/session-enter-marker");
    const auto commands = VsftpdSessionCommands(server_, "session-enter-marker");
    std::vector<std::string> changes;
    for (const auto& command : commands) {
        if (command.rfind("CWD ", 0) == 0) {
            changes.push_back(command);
        }
    }
    // "/data" reaches the server as "/data/", while the root stays "/" and is not doubled.
    EXPECT_EQ(changes, (std::vector<std::string>{"CWD /data/", "CWD /"}));
    rig.session.DropConnection();
}

TEST_P(SessionOnVsftpd, KeepAliveSendsNoopAtMostOncePer30Seconds) {
    struct Case {
        std::uint32_t lastNoop;
        std::uint32_t tick;
        bool sends;
    };
    // A NOOP goes out when LastNoop is 0 or when more than 30000 ms have passed, measured as an
    // unsigned tick difference. From 0xFFFFFFFFu - 9999 to 20000 wraps to exactly 30000 ms and
    // sends nothing; to 20001 gives 30001 ms and sends.
    const std::vector<Case> cases = {
        {0, 5000, true},  // none yet
        {5000, 5000, false},
        {5000, 35000, false},  // exactly 30 s
        {5000, 35001, true},
        {0xFFFFFFFFu - 9999, 20000, false},  // 30 s across the wrap of the tick counter
        {0xFFFFFFFFu - 9999, 20001, true},
    };
    FtpSessionRig rig;
    rig.UseServer(server_);
    ASSERT_TRUE(rig.session.ConnectWithRetry());
    int expectedNoops = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lastNoop << " -> " << c.tick);
        rig.state.LastNoop = c.lastNoop;
        rig.clock.SetTick(c.tick);
        rig.session.KeepAlive();
        // A sent NOOP stores the tick in LastNoop and a skipped one leaves it untouched, so each
        // case can be checked without asking the server.
        EXPECT_EQ(rig.state.LastNoop, c.sends ? c.tick : c.lastNoop);
        expectedNoops += c.sends ? 1 : 0;
    }
    rig.session.Client().Size("/keep-alive-marker");
    const auto commands = VsftpdSessionCommands(server_, "keep-alive-marker");
    // The trace count confirms that skipped cases sent nothing to the server, not merely that they
    // left LastNoop alone.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "NOOP"), expectedNoops);
    rig.session.DropConnection();
}

// Only vsftpd is listed, because these tests read its protocol trace.
INSTANTIATE_TEST_SUITE_P(Servers, SessionOnVsftpd, testing::Values("vsftpd"),
                         [](const auto& paramInfo) { return std::string(paramInfo.param); });

}  // namespace
}  // namespace quillav::test
