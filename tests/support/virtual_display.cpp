/*
 * Starts a private Xvfb server for a test and stops it again. The constructor finds Xvfb on PATH,
 * then Start forks it with the write end of a pipe named in -displayfd. The parent reads the
 * display number from the read end and keeps ":N" in name_, or stores a reason in problem_ and
 * reaps the child. The destructor and failed starts go through Stop, which only acts while pid_ is
 * positive.
 */
#include "support/virtual_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

namespace quillav::test {
namespace {

// Generous: on a loaded machine Xvfb may take a while to come up.
constexpr int kStartWaitMs = 60000;

// Reads the display number Xvfb writes when it is ready; empty when it ends or never writes.
std::string ReadDisplayNumber(int fd) {
    std::string text;
    pollfd wait{fd, POLLIN, 0};
    // Each poll waits up to kStartWaitMs afresh, so a server that writes in small pieces can take
    // longer overall; a read of 0 means every writer has closed the pipe, for example because Xvfb
    // exited.
    while (text.find('\n') == std::string::npos && ::poll(&wait, 1, kStartWaitMs) > 0) {
        char buffer[32];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    const auto end = text.find('\n');
    // Only a finished line counts: "9\n" gives "9", while a lone "9" without its newline gives an
    // empty string, as for no output at all.
    return end == std::string::npos ? std::string() : text.substr(0, end);
}

}  // namespace

std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    // With PATH unset the search falls back to these two folders.
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        // Empty entries, as in "/a::/b", are skipped rather than taken as the current folder.
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
    }
    return {};
}

VirtualDisplay::VirtualDisplay(const std::string& screen) {
    const std::string program = FindProgram("Xvfb");
    if (program.empty()) {
        problem_ = "Xvfb is not installed (package xvfb)";
        return;
    }
    Start(program, screen);
}

VirtualDisplay::~VirtualDisplay() {
    Stop();
}

void VirtualDisplay::Start(const std::string& program, const std::string& screen) {
    int ready[2];
    if (::pipe(ready) != 0) {
        problem_ = "no pipe for Xvfb";
        return;
    }
    // The number is valid in the child because the descriptor survives fork and, without
    // close-on-exec set, also survives execv.
    const std::string fd = std::to_string(ready[1]);
    std::vector<std::string> args{program,    "-displayfd", fd,  "-nolisten", "tcp",
                                  "-noreset", "-screen",    "0", screen};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        // Reached only when execv fails; the parent then sees the pipe close without a number.
        _exit(127);
    }
    ::close(ready[1]);
    if (child < 0) {
        ::close(ready[0]);
        problem_ = "Xvfb could not be started";
        return;
    }
    pid_ = child;
    // The parent closed its write end above, so a child that dies makes this read end at once
    // instead of waiting out the timeout.
    const std::string number = ReadDisplayNumber(ready[0]);
    ::close(ready[0]);
    if (number.empty()) {
        // Also kills and reaps a child that is still running but never reported a number.
        Stop();
        problem_ = "Xvfb did not come up";
        return;
    }
    name_ = ":" + number;
}

void VirtualDisplay::UseForQt() const {
    if (Running()) {
        ::setenv("DISPLAY", name_.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

void VirtualDisplay::Stop() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        // Resetting pid_ lets the destructor call Stop again without signalling a reused pid.
        pid_ = -1;
    }
}

}  // namespace quillav::test
