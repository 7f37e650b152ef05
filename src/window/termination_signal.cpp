/*
 * A self-pipe: the signal handler writes a byte to one end of a socket pair, and a QSocketNotifier
 * on the other end wakes the event loop, where Drain emits Requested.
 */
#include "window/termination_signal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace quillav {
namespace {

// Shared by every instance and created only once, by the first constructor to run.
int pipeEnds[2] = {-1, -1};

extern "C" void OnTermination(int) {
    // errno is restored because the handler interrupts code that may be about to read it.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

}  // namespace

TerminationSignal::TerminationSignal(QObject* parent) : QObject(parent) {
    if (pipeEnds[0] < 0 &&
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipeEnds) != 0) {
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(pipeEnds[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &TerminationSignal::Drain);
    struct sigaction action {};
    action.sa_handler = OnTermination;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

TerminationSignal::~TerminationSignal() {
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
}

void TerminationSignal::Drain() {
    char buffer[64];
    // The pipe is read until empty, so several signals that arrive together give one Requested.
    while (::read(pipeEnds[0], buffer, sizeof buffer) > 0) {
    }
    emit Requested();
}

}  // namespace quillav
