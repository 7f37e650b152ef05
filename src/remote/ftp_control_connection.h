#pragma once

#include <asio/ip/address.hpp>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "remote/ftp_errors.h"
#include "remote/ftp_io.h"
#include "remote/ftp_limits.h"
#include "remote/ftp_reply.h"
#include "remote/ftp_socket.h"

namespace quillav {

// A command as it may appear in an error message: the arguments of PASS and ACCT (passwords,
// also the proxy's) are replaced by "***".
std::string FtpCommandForDisplay(const std::string& command);

// Commands sent together whose replies did not all come: the server lost some of them (it
// answered a later command instead) or closed the connection after them. The connection is
// of no further use.
class FtpBatchLost : public FtpConnectionError {
  public:
    FtpBatchLost(const std::string& message, bool closed)
        : FtpConnectionError(message), closed_(closed) {}
    // The server closed the connection (rather than answering a later command).
    bool Closed() const { return closed_; }

  private:
    bool closed_;
};

// The control connection: commands out, replies in. Every wait is bounded by the time-out
// and throws FtpConnectionError when it ends, the connection breaks or a cancel comes. Replies
// beyond the limits throw FtpProtocolError.
class FtpControlConnection {
  public:
    FtpControlConnection(FtpIo& io, asio::ssl::context& tls, std::chrono::milliseconds timeout,
                         const FtpLimits& limits);

    // Resolves host and connects; the greeting is left for ReadReply.
    void Open(const std::string& host, int port);
    // After AUTH TLS was accepted.
    void Handshake();

    // Throws FtpError for a command that FtpCanSend refuses (remote names are outside input
    // and must not smuggle a second command in).
    void Send(const std::string& command);
    // A complete reply when one has arrived, else nullopt (a read is kept going); never waits.
    // 421 (the server closes the session) throws FtpConnectionError.
    std::optional<FtpReply> TakeReply();
    // Waits for the next reply.
    FtpReply ReadReply(FtpDeadline deadline);
    // Waits for the next reply that is not preliminary (1xx): the deadline holds for all of
    // them, so a server repeating "please wait" cannot keep the wait going.
    FtpReply ReadFinalReply(FtpDeadline deadline);
    // The same, with nullopt instead of an error at the deadline.
    std::optional<FtpReply> TryReadFinalReply(FtpDeadline deadline);
    // Sends a command and returns its final reply, all within one time-out.
    FtpReply Execute(const std::string& command);
    // Sends the commands at once and returns their final replies in order, each within one
    // time-out of the one before: a round trip for many commands that need no answer of each
    // other (servers read their commands one line after the other). Some servers lose all
    // but one of several commands that arrive together, or close the connection: that throws
    // FtpBatchLost. To tell a lost command from a slow one without waiting out the time-out,
    // a pause between replies (ProbePause) sends a PWD, which goes alone: a server that
    // answers it (257) while replies are missing has lost them; an honest server answers it
    // after the others, and the wait goes on to the time-out.
    std::vector<FtpReply> ExecuteAll(const std::vector<std::string>& commands);
    // Four times the quickest round trip of a command seen on this connection, at least
    // kShortestProbePause, at most kLongestProbePause and half the time-out; the longest until
    // a round trip was seen. Probing an honest server costs one PWD and no waiting, so the
    // pause may be short; it is meant to pass over the ordinary gaps between replies.
    FtpClock::duration ProbePause() const;
    static constexpr std::chrono::milliseconds kShortestProbePause{100};
    static constexpr std::chrono::milliseconds kLongestProbePause{1000};

    bool IsOpen() const { return socket_.IsOpen(); }
    void Close() { socket_.Close(); }
    FtpSocket& Socket() { return socket_; }
    const asio::ip::address& PeerAddress() const { return peer_; }
    const asio::ip::address& LocalAddress() const { return local_; }
    FtpDeadline NextDeadline() const { return FtpClock::now() + timeout_; }
    std::chrono::milliseconds Timeout() const { return timeout_; }

  private:
    static std::string Line(const std::string& command);
    std::optional<FtpReply> TryReadReply(FtpDeadline deadline);
    std::vector<FtpReply> ReadBatchReplies(std::size_t count);

    FtpIo& io_;
    std::chrono::milliseconds timeout_;
    FtpSocket socket_;
    FtpReplyReader reader_;
    std::shared_ptr<FtpCompletion> pendingRead_;
    std::optional<FtpClock::duration> quickestRoundTrip_;
    asio::ip::address peer_;
    asio::ip::address local_;
};

}  // namespace quillav
