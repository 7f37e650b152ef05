// The log-on dialogues, directly and through the seven kinds of FTP proxy: the dialogue builder
// on its own, and the client speaking it to a scripted server that records what it receives
// (which also shows the LIST fallback for servers that refuse "LIST -a").

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/settings_store.h"
#include "remote/certificate_trust.h"
#include "remote/ftp_client.h"
#include "remote/ftp_control_connection.h"
#include "remote/ftp_proxy_logon.h"
#include "remote/server_certificate.h"
#include "support/temp_dir.h"

extern char** environ;

namespace quillav::test {
namespace {

using Lines = std::vector<std::string>;

FtpClientSettings ProxySettings(FtpProxyType type, int port) {
    FtpClientSettings settings;
    settings.host = "ftp.example.org";
    settings.port = port;
    settings.user = "anna";
    settings.password = "pw-anna";
    settings.proxy = {type, "127.0.0.1", 21, "gate", "pw-gate"};
    return settings;
}

// Flattens the parts into one list in sending order. Commands of a routing part get the prefix
// "route: ", so the expected lists can show where routing happens.
Lines Flatten(const std::vector<FtpLogonPart>& parts) {
    Lines commands;
    for (const auto& part : parts) {
        for (const auto& command : part.commands) {
            commands.push_back((part.routing ? "route: " : "") + command);
        }
    }
    return commands;
}

// One expected dialogue: the proxy type, the target server's port, and the commands in the order
// they are sent.
struct DialogueCase {
    FtpProxyType type;
    int port;
    Lines expected;  // routing commands marked "route: "
};

const DialogueCase kDialogues[] = {
    {FtpProxyType::None, 21, {"USER anna", "PASS pw-anna"}},
    {FtpProxyType::UserSite, 21, {"USER anna@ftp.example.org", "PASS pw-anna"}},
    {FtpProxyType::UserSite, 2121, {"USER anna@ftp.example.org:2121", "PASS pw-anna"}},
    {FtpProxyType::Site,
     21,
     {"USER gate", "PASS pw-gate", "route: SITE ftp.example.org", "USER anna", "PASS pw-anna"}},
    {FtpProxyType::Open,
     2121,
     {"USER gate", "PASS pw-gate", "route: OPEN ftp.example.org:2121", "USER anna",
      "PASS pw-anna"}},
    {FtpProxyType::UserPass, 21, {"USER anna@gate@ftp.example.org", "PASS pw-anna@pw-gate"}},
    {FtpProxyType::Transparent, 21, {"USER gate", "PASS pw-gate", "USER anna", "PASS pw-anna"}},
    {FtpProxyType::UserHostFireWallId,
     2121,
     {"USER anna@ftp.example.org:2121 gate", "PASS pw-anna", "ACCT pw-gate"}},
    {FtpProxyType::NovellBorder, 21, {"USER anna@ftp.example.org", "PASS pw-anna@pw-gate"}},
};

TEST(FtpLogonDialogue, EachProxyTypeHasItsDialogue) {
    for (const auto& c : kDialogues) {
        // All cases run inside one test, so the trace names the failing case by its enum value and
        // port.
        SCOPED_TRACE("proxy type " + std::to_string(static_cast<int>(c.type)) + " port " +
                     std::to_string(c.port));
        EXPECT_EQ(Flatten(FtpLogonDialogue(ProxySettings(c.type, c.port))), c.expected);
    }
}

TEST(FtpLogonDialogue, TwoLogOnsAreSeparateParts) {
    // The proxy's log-on must end (2xx) before the server's USER is sent.
    const auto parts = FtpLogonDialogue(ProxySettings(FtpProxyType::Transparent, 21));
    // The Transparent dialogue has exactly two parts, and the proxy's USER/PASS come first.
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].commands, (Lines{"USER gate", "PASS pw-gate"}));
}

TEST(FtpCommandForDisplay, HidesPasswordArguments) {
    // Each pair is a command and how it is shown. Only the argument of PASS or ACCT is masked,
    // whatever the verb's case. A bare PASS, or "PASS" inside another command's argument, is left
    // as it is.
    const std::pair<std::string, std::string> cases[] = {
        {"PASS pw-anna@pw-gate", "PASS ***"}, {"pass secret", "pass ***"},
        {"ACCT pw-gate", "ACCT ***"},         {"USER anna@gate@host", "USER anna@gate@host"},
        {"RETR /PASS x", "RETR /PASS x"},     {"PASS", "PASS"},
    };
    for (const auto& [command, shown] : cases) {
        EXPECT_EQ(FtpCommandForDisplay(command), shown) << command;
    }
}

// tests/remote/scripted_ftp_server.py as a child process for one session.
class ScriptedServer {
  public:
    // Runs python3 on the server script with a record file and a port file in this server's own
    // temporary directory, then appends the test's flags. posix_spawn takes a null-terminated
    // array of char pointers; args points into argv's strings, so argv must stay alive until the
    // call returns.
    explicit ScriptedServer(const Lines& flags) {
        Lines argv = {"/usr/bin/python3", QUILLAV_SCRIPTED_FTP_SERVER,
                      "--record",         (dir_ / "record").string(),
                      "--port-file",      (dir_ / "port").string()};
        argv.insert(argv.end(), flags.begin(), flags.end());
        std::vector<char*> args;
        for (auto& arg : argv) {
            args.push_back(arg.data());
        }
        args.push_back(nullptr);
        // environ hands this process's environment to the child.
        if (posix_spawn(&pid_, args[0], nullptr, nullptr, args.data(), environ) != 0) {
            throw std::runtime_error("cannot start the scripted FTP server");
        }
        // Readiness, not timing: the script writes the file once it listens.
        for (int i = 0; i < 1000 && !std::filesystem::exists(dir_ / "port"); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::ifstream(dir_ / "port") >> port_;
        // A missing or unreadable port file leaves port_ at 0.
        if (port_ == 0) {
            throw std::runtime_error("the scripted FTP server did not start");
        }
    }
    // Signals and reaps the child only while pid_ is still set, that is, when Recorded() was not
    // called.
    ~ScriptedServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    int Port() const { return port_; }

    // The commands received, once the session is over.
    Lines Recorded() {
        ::waitpid(pid_, nullptr, 0);
        // The child has been reaped, so clearing pid_ keeps the destructor from signalling or
        // waiting on it again.
        pid_ = 0;
        // The script writes one received command per line.
        std::ifstream file(dir_ / "record");
        Lines lines;
        for (std::string line; std::getline(file, line);) {
            lines.push_back(line);
        }
        return lines;
    }

  private:
    TempDir dir_;
    pid_t pid_ = 0;
    int port_ = 0;
};

// Members are built in declaration order, and each needs the one before: store_ needs dir_, trust_
// needs store_, client_ needs trust_.
class ScriptedSession : public ::testing::Test {
  protected:
    TempDir dir_;
    SettingsStore store_{dir_ / "settings.db"};
    CertificateTrust trust_{store_};
    FtpClient client_{trust_, {}};
};

// For each proxy type, the scripted server stands in as the proxy. With None there is no proxy, so
// host and port point straight at the server. The record must be the dialogue without its "route:
// " marks, followed by FEAT, which the client sends after log-on, and QUIT from Disconnect.
TEST_F(ScriptedSession, ClientSpeaksEachDialogueToTheProxy) {
    for (const auto& c : kDialogues) {
        SCOPED_TRACE("proxy type " + std::to_string(static_cast<int>(c.type)));
        // Only the UserHostFireWallId dialogue sends ACCT, so only that case starts the server
        // with --acct.
        const bool acct = c.type == FtpProxyType::UserHostFireWallId;
        ScriptedServer server(acct ? Lines{"--acct"} : Lines{});
        FtpClientSettings settings = ProxySettings(c.type, c.port);
        if (c.type == FtpProxyType::None) {
            settings.host = "127.0.0.1";
            settings.port = server.Port();
        }
        settings.proxy.port = server.Port();
        client_.Configure(settings);
        client_.Connect();
        EXPECT_TRUE(client_.Connected());
        client_.Disconnect();

        Lines expected;
        for (const auto& line : c.expected) {
            // rfind at position 0 tests for the prefix; substr(7) drops its seven characters.
            expected.push_back(line.rfind("route: ", 0) == 0 ? line.substr(7) : line);
        }
        expected.insert(expected.end(), {"FEAT", "QUIT"});
        EXPECT_EQ(server.Recorded(), expected);
    }
}

// With --refuse-pass the server answers PASS with 530. The refusal must surface as an FtpError
// carrying that code, not as an FtpConnectionError, which is caught first to tell the two apart.
// The message must show the masked "PASS ***" and neither password. UserPass is included because
// its PASS holds both passwords.
TEST_F(ScriptedSession, RefusedLogonNamesNoPassword) {
    for (const auto type : {FtpProxyType::None, FtpProxyType::UserPass}) {
        ScriptedServer server({"--refuse-pass"});
        FtpClientSettings settings = ProxySettings(type, 21);
        settings.host = "127.0.0.1";
        settings.port = server.Port();
        settings.proxy.port = server.Port();
        client_.Configure(settings);
        try {
            client_.Connect();
            ADD_FAILURE() << "log-on accepted";
        } catch (const FtpConnectionError& error) {
            ADD_FAILURE() << "refusal reported as a broken connection: " << error.what();
        } catch (const FtpError& error) {
            const std::string message = error.what();
            EXPECT_EQ(error.ReplyCode(), 530);
            EXPECT_EQ(message.find("pw-anna"), std::string::npos) << message;
            EXPECT_EQ(message.find("pw-gate"), std::string::npos) << message;
            EXPECT_NE(message.find("PASS ***"), std::string::npos) << message;
        }
        // After a refused log-on the client does not count as connected.
        EXPECT_FALSE(client_.Connected());
    }
}

// A server that refuses "LIST -a" gets a plain LIST, then and for the rest of the session; an
// idle ABOR keeps the session in step. "." and ".." never reach the caller.
TEST_F(ScriptedSession, ListFallsBackToPlainListWhenDashAIsRefused) {
    ScriptedServer server({"--refuse-list-a"});
    FtpClientSettings settings = ProxySettings(FtpProxyType::None, server.Port());
    settings.host = "127.0.0.1";
    client_.Configure(settings);
    client_.Connect();
    // In the first round "LIST -a" is refused and a plain LIST follows. In the second round the
    // client goes straight to LIST, as the record below shows.
    for (int round = 0; round < 2; ++round) {
        std::map<std::string, ListingItemType> items;
        for (const auto& item : client_.List().items) {
            items[item.fileName] = item.itemType;
        }
        EXPECT_EQ(items,
                  (std::map<std::string, ListingItemType>{{".hidden", ListingItemType::File},
                                                          {"sub", ListingItemType::Directory}}));
    }
    // ABOR is sent with no transfer running, and the session must stay usable.
    client_.Abort();
    EXPECT_TRUE(client_.Connected());
    client_.Disconnect();
    EXPECT_EQ(server.Recorded(),
              (Lines{"USER anna", "PASS pw-anna", "FEAT", "TYPE I", "PASV", "LIST -a", "PASV",
                     "LIST", "PASV", "LIST", "ABOR", "QUIT"}));
}

// Asking a server for its certificate on a server without TLS: the refusal is told as such, and
// nothing is sent after AUTH TLS (no log-in, no password).
TEST(ServerCertificate, AServerWithoutTlsIsRefusedAfterAuthTls) {
    ScriptedServer server({});
    try {
        // The timeout is ten seconds.
        FetchServerCertificate("127.0.0.1", server.Port(), std::chrono::milliseconds(10000));
        ADD_FAILURE() << "a certificate from a server without TLS";
    } catch (const FtpError& error) {
        // The server's 500 reply to AUTH TLS becomes an FtpError with that code, and its message
        // quotes the reply text.
        EXPECT_EQ(error.ReplyCode(), 500);
        EXPECT_EQ(std::string(error.what()),
                  "Der Server bietet kein TLS an (AUTH TLS): 500 Unknown command");
    }
    // Only AUTH TLS may reach the server.
    EXPECT_EQ(server.Recorded(), Lines{"AUTH TLS"});
}

}  // namespace
}  // namespace quillav::test
