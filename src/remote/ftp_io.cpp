/*
 * WaitFor checks for a cancel, then the awaited condition, then the deadline. It runs the I/O
 * context in slices and lets window messages through after each one. WaitUntil turns its false
 * into a time-out error, and Checkpoint gives work done without waiting the same cancel check.
 */
#include "remote/ftp_io.h"

#include <algorithm>

#include "remote/ftp_errors.h"

namespace quillav {

FtpIo::FtpIo(std::function<void()> processMessages)
    : keepRunning_(asio::make_work_guard(context_)), processMessages_(std::move(processMessages)) {}

void FtpIo::WaitUntil(const std::function<bool()>& done, FtpDeadline deadline,
                      const std::string& what) {
    if (!WaitFor(done, deadline)) {
        throw FtpConnectionError("Zeitüberschreitung der FTP-Verbindung (" + what + ").");
    }
}

bool FtpIo::WaitFor(const std::function<bool()>& done, FtpDeadline deadline) {
    for (;;) {
        // This runs before done(), so a cancel set during the last slice's messages wins even when
        // the operation completed meanwhile.
        if (cancelled_) {
            throw FtpConnectionError("Die FTP-Verbindung wurde abgebrochen.");
        }
        if (done()) {
            return true;
        }
        const auto now = FtpClock::now();
        if (now >= deadline) {
            return false;
        }
        // With 120 ms left, the slices end after 50, 100 and 120 ms.
        const auto sliceEnd = std::min(deadline, now + kSlice);
        // One slice: run handlers until the awaited operation is done or the slice is over.
        while (!done() && FtpClock::now() < sliceEnd) {
            context_.run_one_until(sliceEnd);
        }
        LetMessagesThrough();
    }
}

void FtpIo::Checkpoint() {
    LetMessagesThrough();
    if (cancelled_) {
        throw FtpConnectionError("Die FTP-Verbindung wurde abgebrochen.");
    }
}

void FtpIo::RunReady() {
    context_.poll();
}

void FtpIo::LetMessagesThrough() {
    if (processMessages_) {
        processMessages_();
    }
}

}  // namespace quillav
