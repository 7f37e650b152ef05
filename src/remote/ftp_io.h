#pragma once

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <chrono>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

namespace quillav {

using FtpClock = std::chrono::steady_clock;
using FtpDeadline = FtpClock::time_point;

// The one place where the FTP client waits. Every wait runs the I/O context in slices of at
// most 50 ms and lets window messages through after each slice, so that the window stays
// responsive and a cancel pressed there can end the wait: Cancel() (from processMessages)
// makes the wait in progress throw FtpConnectionError as soon as processMessages returns.
class FtpIo {
  public:
    static constexpr std::chrono::milliseconds kSlice{50};

    explicit FtpIo(std::function<void()> processMessages);

    asio::io_context& Context() { return context_; }

    // Returns once done() is true. Throws FtpConnectionError on the deadline or a cancel; what
    // names the step in the time-out message.
    void WaitUntil(const std::function<bool()>& done, FtpDeadline deadline,
                   const std::string& what);
    // The same, but the deadline ends the wait with false instead of an error.
    bool WaitFor(const std::function<bool()>& done, FtpDeadline deadline);

    void Cancel() { cancelled_ = true; }
    void ClearCancel() { cancelled_ = false; }
    bool Cancelled() const { return cancelled_; }

    // Runs the handlers that are ready, e.g. those of operations aborted by closing a socket,
    // so that nothing still refers to an object about to be destroyed.
    void RunReady();

    // For work done without waiting (bytes that were already there): lets window messages
    // through like a wait slice does and throws FtpConnectionError when that cancelled.
    void Checkpoint();

  private:
    void LetMessagesThrough();

    asio::io_context context_;
    // Without work the context would stop, and a wait for nothing but a cancel would spin.
    asio::executor_work_guard<asio::io_context::executor_type> keepRunning_;
    std::function<void()> processMessages_;
    bool cancelled_ = false;
};

// Where an asynchronous operation leaves its result for WaitUntil, together with the bytes it
// reads or writes. Handlers hold it by shared_ptr, so an operation abandoned by a time-out or a
// cancel may still complete harmlessly later.
struct FtpCompletion {
    bool done = false;
    std::error_code error;
    std::size_t bytes = 0;
    std::vector<char> buffer;
};

}  // namespace quillav
