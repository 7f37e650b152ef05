/*
 * Checks FtpSession without a server by driving it through FtpSessionRig, whose clock the tests
 * set and whose view records what was shown. IdFTPWorkBegin records the start, and each IdFTPWork
 * call turns bytes, FTPSize and elapsed time into a speed string and a bar percentage, throttled
 * through LastRefresh. ApplyProgramOptions and ApplyConnection together fill the client settings
 * used by the next connect. ConnectWithRetry and KeepAlive are checked where nothing answers:
 * against a closed local port, or with no connection at all.
 */
#include "remote/ftp_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/ftp_session_rig.h"

namespace quillav::test {
namespace {

using std::chrono::milliseconds;

constexpr std::int64_t KiB = 1024;
constexpr std::int64_t MiB = 1024 * KiB;
constexpr std::int64_t GiB = 1024 * MiB;
constexpr std::int64_t TiB = 1024 * GiB;

// --- transfer progress ---------------------------------------------------------------------

struct WorkCase {
    const char* name;
    const char* locale;
    std::int64_t size;
    std::int64_t bytes;
    int elapsedMs;
    const char* speed;
    int progress;
};

// Printing only the name keeps gtest from dumping the struct's bytes in test names and failure
// messages.
void PrintTo(const WorkCase& c, std::ostream* out) {
    *out << c.name;
}

class TransferProgress : public testing::TestWithParam<WorkCase> {};

TEST_P(TransferProgress, ShowsSpeedAndShareOfTheTransfer) {
    const WorkCase& c = GetParam();
    FtpSessionRig rig(c.locale);
    // The start time is read after IdFTPWorkBegin and before the sleep, so elapsedMs is exactly
    // the time IdFTPWork sees.
    rig.session.IdFTPWorkBegin();
    const DateTime begun = rig.clock.Now();
    rig.clock.Sleep(milliseconds(c.elapsedMs));
    rig.state.FTPSize = c.size;

    rig.session.IdFTPWork(c.bytes);

    EXPECT_EQ(rig.state.StartTime, begun);
    EXPECT_EQ(rig.view.speeds, std::vector<std::string>{c.speed});
    // The bar is the share of FTPSize in percent, with ties going to even. 1 of 8 bytes is 12.5
    // and shows 12; 3 of 8 is 37.5 and shows 38; 1 of 3 is 33.3 and shows 33.
    EXPECT_EQ(rig.view.actualProgress, std::vector<int>{c.progress});
    EXPECT_EQ(rig.state.LastRefresh, rig.clock.TickCount());
    EXPECT_EQ(rig.view.processMessagesCount, 1);
}

// Units step by 1024. 1500 KiB in 3000 ms is 500.0 KB/s, and 3 MiB in 2000 ms is 1.5 MB/s. 1 MiB
// in 1000 ms is 1024 KB/s and shows as 1.0 MB/s, while 1000 KB/s stays in KB/s. Exactly one TiB
// per second, zero time or zero bytes leave the speed blank while the bar still shows.
INSTANTIATE_TEST_SUITE_P(
    Speeds, TransferProgress,
    testing::Values(
        WorkCase{"KilobytesPerSecond", "C", 3000 * KiB, 1500 * KiB, 3000, "500.0 KB/s", 50},
        WorkCase{"GermanDecimalComma", "de_DE.UTF-8", 3000 * KiB, 1500 * KiB, 3000, "500,0 KB/s",
                 50},
        WorkCase{"MegabytesPerSecond", "C", 4 * MiB, 3 * MiB, 2000, "1.5 MB/s", 75},
        WorkCase{"ExactlyOneMegabytePerSecond", "C", 2 * MiB, MiB, 1000, "1.0 MB/s", 50},
        WorkCase{"GigabytesPerSecond", "C", 4 * GiB, 3 * GiB, 2000, "1.5 GB/s", 75},
        WorkCase{"TerabytePerSecondIsBlank", "C", 2 * TiB, TiB, 1000, "", 50},
        WorkCase{"NoTimeElapsedIsBlank", "C", 1000, 100, 0, "", 10},
        WorkCase{"NothingMovedIsBlank", "C", 1000, 0, 1000, "", 0},
        WorkCase{"MillisecondResolution", "C", 2 * KiB, KiB, 1, "1000.0 KB/s", 50},
        WorkCase{"TinySpeedShowsZero", "C", MiB, 1, 10000, "0.0 KB/s", 0},
        // 0.25 KB/s: the display rounds the decimal half away from zero
        WorkCase{"DisplayRoundsHalfUp", "C", KiB, 256, 1000, "0.3 KB/s", 25},
        // the bar rounds ties to even
        WorkCase{"BarTieRoundsDownToEven", "C", 8, 1, 0, "", 12},
        WorkCase{"BarTieRoundsUpToEven", "C", 8, 3, 0, "", 38},
        WorkCase{"BarNearestBelow", "C", 3, 1, 0, "", 33},
        WorkCase{"BarNearestAbove", "C", 3, 2, 0, "", 67}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST(TransferProgressUnknownSize, LeavesSpeedAndBarUntouched) {
    // A size of zero or below means unknown, so IdFTPWork skips the whole refresh: no speed, no
    // bar, LastRefresh stays 0 and ProcessMessages is not called.
    for (const std::int64_t size : {std::int64_t{0}, std::int64_t{-1}}) {
        SCOPED_TRACE(size);
        FtpSessionRig rig;
        rig.session.IdFTPWorkBegin();
        rig.clock.Sleep(milliseconds(1000));
        rig.state.FTPSize = size;
        rig.session.IdFTPWork(500 * KiB);
        EXPECT_TRUE(rig.view.speeds.empty());
        EXPECT_TRUE(rig.view.actualProgress.empty());
        EXPECT_EQ(rig.state.LastRefresh, 0u);
        EXPECT_EQ(rig.view.processMessagesCount, 0);
    }
}

struct ThrottleCase {
    std::uint32_t lastRefresh;
    std::uint32_t tick;
    bool refreshes;
};

TEST(TransferProgressThrottle, RefreshesOnlyAfterMoreThan25Milliseconds) {
    // A refresh needs a LastRefresh of 0 or more than 25 ms since it, as an unsigned tick
    // difference. From 0xFFFFFFF0u to 9 is 25 ms across the wrap and stays quiet; to 10 is 26 ms
    // and refreshes.
    const std::vector<ThrottleCase> cases = {
        {0, 5, true},  // none yet
        {1000, 1000, false},
        {1000, 1025, false},
        {1000, 1026, true},
        {0xFFFFFFF0u, 9, false},  // 25 ms across the wrap of the tick counter
        {0xFFFFFFF0u, 10, true},
    };
    for (const ThrottleCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lastRefresh << " -> " << c.tick);
        FtpSessionRig rig;
        rig.session.IdFTPWorkBegin();
        rig.state.FTPSize = 100;
        rig.state.LastRefresh = c.lastRefresh;
        rig.clock.SetTick(c.tick);
        rig.session.IdFTPWork(50);
        EXPECT_EQ(rig.view.actualProgress.size(), c.refreshes ? 1u : 0u);
        EXPECT_EQ(rig.state.LastRefresh, c.refreshes ? c.tick : c.lastRefresh);
    }
}

TEST(TransferProgressThrottle, TheLastChunkIsAlwaysShown) {
    // A small file goes out within one refresh period; its bar must not stay at the first chunk.
    FtpSessionRig rig;
    rig.session.IdFTPWorkBegin();
    rig.state.FTPSize = 100;
    // The tick stays at 1000 for all three calls. The first refreshes because LastRefresh is still
    // 0, 60 is throttled, and 100 equals FTPSize, so it is shown despite the throttle.
    rig.clock.SetTick(1000);
    rig.session.IdFTPWork(10);
    rig.session.IdFTPWork(60);
    rig.session.IdFTPWork(100);
    EXPECT_EQ(rig.view.actualProgress, (std::vector<int>{10, 100}));
}

// --- connection settings -------------------------------------------------------------------

TEST(ApplyConnection, PreparesTheNextConnectWithTheProgramOptions) {
    FtpSessionRig rig;
    const std::filesystem::path certificate = rig.dir / "client.pem";
    // The file must exist, or ApplyConnection leaves the client certificate empty.
    std::ofstream(certificate) << "certificate";
    FtpProxySettings proxy;
    proxy.type = FtpProxyType::UserSite;
    proxy.host = "proxy.example";
    proxy.port = 2121;
    // Port, timeout and proxy come from the program options, not from FtpConnection, and must
    // survive the later ApplyConnection.
    rig.session.ApplyProgramOptions(2100, milliseconds(7000), proxy);
    FtpConnection connection;
    connection.host = "ftp.example";
    connection.user = "anna";
    connection.password = "pw";
    connection.passive = false;
    connection.ssl = true;
    connection.sslMethod = 3;
    connection.sslCert = certificate.string();

    rig.session.ApplyConnection(connection);

    const FtpClientSettings& settings = rig.session.Client().Settings();
    EXPECT_EQ(settings.host, "ftp.example");
    EXPECT_EQ(settings.user, "anna");
    EXPECT_EQ(settings.password, "pw");
    EXPECT_FALSE(settings.passive);
    EXPECT_TRUE(settings.tls);
    EXPECT_EQ(settings.tlsMethod, 3);
    EXPECT_EQ(settings.clientCertificate, certificate);
    EXPECT_EQ(settings.port, 2100);
    EXPECT_EQ(settings.timeout, milliseconds(7000));
    EXPECT_EQ(settings.proxy.type, FtpProxyType::UserSite);
    EXPECT_EQ(settings.proxy.host, "proxy.example");
    EXPECT_EQ(settings.proxy.port, 2121);
}

TEST(ApplyConnection, KeepsTheTlsMethodUnlessTlsIsOnWithAKnownMethod) {
    struct Case {
        bool ssl;
        int method;
        int expected;
    };
    // The session first gets method 3. After that, 0 and 2 replace it, while 4 and -1 keep 3. With
    // TLS off, even method 1 keeps 3, and the tls flag follows ssl.
    for (const Case c : {Case{true, 0, 0}, Case{true, 2, 2}, Case{true, 4, 3}, Case{true, -1, 3},
                         Case{false, 1, 3}}) {
        SCOPED_TRACE(testing::Message() << c.ssl << " " << c.method);
        FtpSessionRig rig;
        FtpConnection connection;
        connection.ssl = true;
        connection.sslMethod = 3;
        rig.session.ApplyConnection(connection);
        connection.ssl = c.ssl;
        connection.sslMethod = c.method;
        rig.session.ApplyConnection(connection);
        EXPECT_EQ(rig.session.Client().Settings().tlsMethod, c.expected);
        EXPECT_EQ(rig.session.Client().Settings().tls, c.ssl);
    }
}

TEST(ApplyConnection, UsesTheCertificateFileOnlyWhenItExists) {
    FtpSessionRig rig;
    FtpConnection connection;
    connection.ssl = true;
    for (const std::string& name :
         {(rig.dir / "missing.pem").string(), rig.dir.Path().string(), std::string()}) {
        SCOPED_TRACE(name);
        connection.sslCert = name;
        rig.session.ApplyConnection(connection);
        EXPECT_TRUE(rig.session.Client().Settings().clientCertificate.empty());
    }
}

// --- connect with retry, where nothing listens ------------------------------------------

// Nothing listens on port 1 of 127.0.0.1, so every attempt fails at once. (The full retry
// schedule is tested against a server that refuses the log-in.)
void UseClosedPort(FtpSessionRig& rig) {
    // Port 1 comes in through the program options, together with default proxy settings.
    rig.session.ApplyProgramOptions(1, milliseconds(10000), {});
    FtpConnection connection;
    connection.host = "127.0.0.1";
    rig.session.ApplyConnection(connection);
}

TEST(ConnectWithRetry, ACancelledRunDoesNotWaitForAnotherAttempt) {
    FtpSessionRig rig;
    UseClosedPort(rig);
    // Cancelled before the first attempt, the session still tries once and records why it failed,
    // but never sleeps.
    rig.state.ExecutionCancelled = true;
    EXPECT_FALSE(rig.session.ConnectWithRetry());
    EXPECT_EQ(rig.clock.Slept(), milliseconds(0));
    EXPECT_FALSE(rig.session.LastConnectError().empty());
}

TEST(ConnectWithRetry, ACancelDuringAWaitEndsTheRetryAfterTheNextFailure) {
    FtpSessionRig rig;
    UseClosedPort(rig);
    // The cancel is set from inside the first wait, because ProcessMessages sees a nonzero sleep
    // total only once a wait has begun.
    rig.view.onProcessMessages = [&rig] {
        if (rig.clock.Slept() > milliseconds(0)) {
            rig.state.ExecutionCancelled = true;
        }
    };
    EXPECT_FALSE(rig.session.ConnectWithRetry());
    // 5000 ms is the first wait alone; the vsftpd test measures 10000 ms for the whole schedule of
    // three attempts.
    EXPECT_EQ(rig.clock.Slept(), milliseconds(5000));  // the wait itself runs to its end
}

// --- keep-alive without a connection ---------------------------------------------------

TEST(KeepAlive, IgnoresTheErrorOfAMissingConnection) {
    FtpSessionRig rig;
    // With no connection the NOOP cannot go out, yet LastNoop still moves to the current tick, so
    // the next keep-alive waits its full period again.
    EXPECT_NO_THROW(rig.session.KeepAlive());
    EXPECT_EQ(rig.state.LastNoop, rig.clock.TickCount());
}

}  // namespace
}  // namespace quillav::test
