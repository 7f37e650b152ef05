#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "support/ftp_test_server.h"

namespace quillav::test {

// The commands one vsftpd session received after its log-in, read from the fixture's protocol
// trace (server.log beside the served folder). The session is the one that sent a command
// containing `marker`; each vsftpd session process logs under its own pid.
inline std::vector<std::string> VsftpdSessionCommands(const FtpTestServer& server,
                                                      const std::string& marker) {
    const auto lines = [&] {
        std::vector<std::string> all;
        std::ifstream log(server.data.parent_path() / "server.log");
        for (std::string line; std::getline(log, line);) {
            all.push_back(line);
        }
        return all;
    }();
    const std::string commandTag = "FTP command: Client \"127.0.0.1\", \"";
    std::string pid;
    for (const std::string& line : lines) {
        const auto command = line.find(commandTag);
        if (command != std::string::npos && line.find(marker, command) != std::string::npos) {
            const auto start = line.find("[pid ");
            pid = line.substr(start, line.find(']', start) - start + 1);
        }
    }
    std::vector<std::string> commands;
    if (pid.empty()) {
        return commands;
    }
    for (const std::string& line : lines) {
        const auto command = line.find(commandTag);
        if (command != std::string::npos && line.find(pid) != std::string::npos) {
            const auto begin = command + commandTag.size();
            commands.push_back(line.substr(begin, line.rfind('"') - begin));
        }
    }
    return commands;
}

}  // namespace quillav::test
