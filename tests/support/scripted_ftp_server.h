/*
 * Runs a Python FTP server script as a child process with posix_spawn and gives it, besides the
 * caller's flags, a record file and a port file in a private TempDir. The constructor polls every
 * 10 ms, up to 1000 times, for the port file and reads the port from it. Recorded waits for the
 * child to exit by itself and returns the record file's lines. Otherwise the destructor ends the
 * child with SIGTERM and reaps it.
 */
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

// posix_spawn takes the child's environment explicitly, so the current one is passed through
// environ.
extern char** environ;

namespace quillav::test {

// tests/remote/scripted_ftp_server.py (its path given as script) as a child process; flags as
// that script takes them.
class ScriptedServer {
  public:
    using Lines = std::vector<std::string>;

    // dir_ is a member, so it already exists when this body builds paths in it.
    ScriptedServer(const std::string& script, const Lines& flags) {
        Lines argv = {"/usr/bin/python3",         script,        "--record",
                      (dir_ / "record").string(), "--port-file", (dir_ / "port").string()};
        argv.insert(argv.end(), flags.begin(), flags.end());
        std::vector<char*> args;
        // The pointers point into argv's strings, which stay alive until posix_spawn returns.
        for (auto& arg : argv) {
            args.push_back(arg.data());
        }
        args.push_back(nullptr);
        if (posix_spawn(&pid_, args[0], nullptr, nullptr, args.data(), environ) != 0) {
            throw std::runtime_error("cannot start the scripted FTP server");
        }
        // Readiness, not timing: the script writes the file once it listens.
        for (int i = 0; i < 1000 && !std::filesystem::exists(dir_ / "port"); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::ifstream(dir_ / "port") >> port_;
        // port_ stays 0 if the file never appeared or held no number.
        if (port_ == 0) {
            throw std::runtime_error("the scripted FTP server did not start");
        }
    }
    ~ScriptedServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    int Port() const { return port_; }

    // The commands received, once the sessions are over.
    Lines Recorded() {
        ::waitpid(pid_, nullptr, 0);
        // Zero keeps the destructor from signalling or waiting on a child already reaped.
        pid_ = 0;
        std::ifstream file(dir_ / "record");
        Lines lines;
        for (std::string line; std::getline(file, line);) {
            lines.push_back(line);
        }
        return lines;
    }

  private:
    // Destroyed after the destructor body has waited for the child, so the folder is removed only
    // once the server has exited.
    TempDir dir_;
    pid_t pid_ = 0;
    int port_ = 0;
};

}  // namespace quillav::test
