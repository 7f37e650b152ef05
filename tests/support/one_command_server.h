#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>

#include "platform/date_time.h"
#include "platform/settings_store.h"
#include "remote/one_command_servers.h"
#include "support/faulty_ftp_server.h"
#include "support/ftp_test_server.h"

namespace quillav::test {

// What the server logs for every read that held several commands.
inline constexpr char kTogetherRead[] = "commands in one read";
// The event-log line of a run that found the server to take one command at a time.
inline constexpr char kOneCommandNotice[] =
    "Programmaktion:     Befehle werden einzeln gesendet\r\n";

inline std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// The fixtures' pyftpdlib, plain FTP, treating several commands in one read as `together`
// says ("answer": an honest server), and setting times with vsftpd's MDTM form, so that a time
// and its read-back go together too.
inline std::unique_ptr<FaultyFtpServer> StartOneCommandServer(const std::string& together) {
    return std::make_unique<FaultyFtpServer>("--mdtm-set --together " + together, false);
}

// The server as the run rigs take a fixture server.
inline FtpTestServer AsTestServer(const FaultyFtpServer& server) {
    return FtpTestServer{"pyftpdlib",  server.Port(), "ftptest",
                         "ftptest-pw", server.Data(), server.Certificate()};
}

// The kinds of server a run is tried on, by their --together: "answer" is the honest one.
inline const char* const kOneCommandKinds[] = {"answer", "first", "close", "last"};

inline std::string KindName(const ::testing::TestParamInfo<const char*>& kind) {
    return kind.param;
}

// Whether the store remembers at `now` that the server takes one command at a time.
inline bool Remembered(SettingsStore& store, const FaultyFtpServer& server, DateTime now) {
    return OneCommandServers(store).TakesOneAtATime("127.0.0.1:" + std::to_string(server.Port()),
                                                    now);
}

}  // namespace quillav::test
