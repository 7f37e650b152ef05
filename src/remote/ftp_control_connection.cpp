/*
 * Carries commands to the server and replies back over one socket that FtpSocket may wrap in TLS.
 * Open resolves and connects, and Handshake secures the link after AUTH TLS. TakeReply is the only
 * place that reads: it keeps at most one socket read pending in pendingRead_ and feeds its bytes
 * to the reply reader, and every wait polls it through FtpIo. Execute times each command, and the
 * quickest round trip sets the pause after which ExecuteAll probes a batch with PWD to tell lost
 * replies from slow ones.
 */
#include "remote/ftp_control_connection.h"

#include <algorithm>
#include <asio/ip/tcp.hpp>
#include <vector>

#include "remote/ftp_client.h"
#include "remote/ftp_errors.h"

namespace quillav {
namespace {

// A literal IP address skips the resolver entirely; a name is resolved asynchronously and waited
// on in slices, so a cancel or the deadline can end the wait.
std::vector<asio::ip::tcp::endpoint> Resolve(FtpIo& io, const std::string& host, int port,
                                             FtpDeadline deadline) {
    std::error_code error;
    const auto address = asio::ip::make_address(host, error);
    if (!error) {
        return {asio::ip::tcp::endpoint(address, static_cast<unsigned short>(port))};
    }
    struct Result {
        bool done = false;
        std::error_code error;
        std::vector<asio::ip::tcp::endpoint> endpoints;
    };
    // Shared with the handler, so a handler that runs after WaitUntil has thrown still writes into
    // live memory.
    auto result = std::make_shared<Result>();
    // The resolver lives on in the handler, so a resolve abandoned by a cancel ends quietly.
    auto resolver = std::make_shared<asio::ip::tcp::resolver>(io.Context());
    resolver->async_resolve(host, std::to_string(port),
                            [result, resolver](const std::error_code& resolveError,
                                               const asio::ip::tcp::resolver::results_type& found) {
                                result->error = resolveError;
                                for (const auto& entry : found) {
                                    result->endpoints.push_back(entry.endpoint());
                                }
                                result->done = true;
                            });
    io.WaitUntil([&] { return result->done; }, deadline, "Namensauflösung");
    // A resolve that succeeds but finds no endpoint also fails, with an empty error text after the
    // colon.
    if (result->error || result->endpoints.empty()) {
        throw FtpConnectionError("Der Servername " + host +
                                 " konnte nicht aufgelöst werden: " + result->error.message());
    }
    return result->endpoints;
}

bool IsSecretCommand(const std::string& verb) {
    return IsSameFtpKeyword(verb, "PASS") || IsSameFtpKeyword(verb, "ACCT");
}

// Sent alone after a pause in the replies of a batch; no command of a batch answers 257.
constexpr char kProbe[] = "PWD";
constexpr int kProbeReply = 257;

FtpConnectionError ReplyTimedOut() {
    return FtpConnectionError("Zeitüberschreitung der FTP-Verbindung (Antwort des Servers).");
}

}  // namespace

// The set is built with an explicit length of 3 so that it contains the NUL; from a bare literal
// it would stop at the NUL and hold only CR and LF.
bool FtpCanSend(std::string_view argument) {
    return argument.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// Only the first word is checked: "PASS secret" becomes "PASS ***", and a command without a blank
// is returned unchanged.
std::string FtpCommandForDisplay(const std::string& command) {
    const auto blank = command.find(' ');
    if (blank != std::string::npos && IsSecretCommand(command.substr(0, blank))) {
        return command.substr(0, blank) + " ***";
    }
    return command;
}

FtpControlConnection::FtpControlConnection(FtpIo& io, asio::ssl::context& tls,
                                           std::chrono::milliseconds timeout,
                                           const FtpLimits& limits)
    : io_(io), timeout_(timeout), socket_(io, tls, "Steuerverbindung"), reader_(limits) {}

// Both addresses are kept for the data channel, and a failure to read either one throws even
// though the TCP connect succeeded.
void FtpControlConnection::Open(const std::string& host, int port) {
    const auto endpoints = Resolve(io_, host, port, NextDeadline());
    socket_.Connect(endpoints, NextDeadline());
    std::error_code peerError;
    std::error_code localError;
    peer_ = socket_.Tcp().remote_endpoint(peerError).address();
    local_ = socket_.Tcp().local_endpoint(localError).address();
    if (peerError || localError) {
        throw FtpConnectionError("Die Steuerverbindung ist gescheitert: " +
                                 (peerError ? peerError : localError).message());
    }
}

void FtpControlConnection::Handshake() {
    // A read still waiting for clear text would swallow the server's first TLS bytes.
    if (pendingRead_) {
        throw FtpConnectionError("Der Server hat nach AUTH TLS unverschlüsselt weitergesendet.");
    }
    socket_.Handshake(NextDeadline());
}

// The whole command is checked, verb and arguments alike, so an embedded line break fails before
// anything reaches the socket.
std::string FtpControlConnection::Line(const std::string& command) {
    if (!FtpCanSend(command)) {
        throw FtpError("Ungültiger Befehl mit Zeilenumbruch oder Nullzeichen: " +
                       FtpCommandForDisplay(command));
    }
    return command + "\r\n";
}

void FtpControlConnection::Send(const std::string& command) {
    socket_.Write(Line(command), NextDeadline());
}

// Replies already buffered in the reader come first, since one read may bring several; the pending
// read is used only when none is left, so there is never more than one read in flight.
std::optional<FtpReply> FtpControlConnection::TakeReply() {
    std::optional<FtpReply> reply = reader_.Next();
    if (!reply && pendingRead_) {
        if (!pendingRead_->done) {
            return std::nullopt;
        }
        // Moved out so that pendingRead_ is empty again and a new read can be started below; an
        // empty read means the server closed the connection.
        const auto completion = std::move(pendingRead_);
        const std::string_view bytes = socket_.TakeRead(*completion);
        if (bytes.empty()) {
            throw FtpConnectionError("Die Steuerverbindung wurde vom Server getrennt.");
        }
        reader_.Feed(bytes);
        reply = reader_.Next();
    }
    if (!reply) {
        pendingRead_ = socket_.StartRead();
    } else if (reply->code == 421) {
        socket_.Close();
        // The code 421 travels with the error so that ReadBatchReplies passes it on unchanged
        // instead of reporting a lost batch.
        throw FtpConnectionError("Der Server beendet die Verbindung: " + reply->Text(), 421);
    }
    return reply;
}

// Once a reply is taken it is kept, so the predicate stays true and TakeReply is not called again;
// nullopt means the deadline passed first.
std::optional<FtpReply> FtpControlConnection::TryReadReply(FtpDeadline deadline) {
    std::optional<FtpReply> reply;
    io_.WaitFor(
        [&] {
            if (!reply) {
                reply = TakeReply();
            }
            return reply.has_value();
        },
        deadline);
    return reply;
}

std::optional<FtpReply> FtpControlConnection::TryReadFinalReply(FtpDeadline deadline) {
    std::optional<FtpReply> reply = TryReadReply(deadline);
    // Preliminary replies are dropped and the same deadline keeps running.
    while (reply && IsPreliminary(reply->code)) {
        reply = TryReadReply(deadline);
    }
    return reply;
}

FtpReply FtpControlConnection::ReadReply(FtpDeadline deadline) {
    std::optional<FtpReply> reply = TryReadReply(deadline);
    if (!reply) {
        throw ReplyTimedOut();
    }
    return *reply;
}

FtpReply FtpControlConnection::ReadFinalReply(FtpDeadline deadline) {
    std::optional<FtpReply> reply = TryReadFinalReply(deadline);
    if (!reply) {
        throw ReplyTimedOut();
    }
    return *reply;
}

// The deadline counts from the send, and the round trip is recorded only when a final reply came;
// a throwing Execute leaves quickestRoundTrip_ as it was.
FtpReply FtpControlConnection::Execute(const std::string& command) {
    const FtpClock::time_point sent = FtpClock::now();
    const FtpDeadline deadline = sent + timeout_;
    Send(command);
    FtpReply reply = ReadFinalReply(deadline);
    const FtpClock::duration roundTrip = FtpClock::now() - sent;
    quickestRoundTrip_ = std::min(quickestRoundTrip_.value_or(roundTrip), roundTrip);
    return reply;
}

// Example: with a time-out of 10000 ms the ceiling is min(1000, 5000) = 1000 ms, and a quickest
// round trip of 30 ms gives clamp(120, 100, 1000) = 120 ms. With a time-out of 150 ms the ceiling
// is 75 ms, and max raises it to 100 ms so that clamp gets a lower bound no greater than its upper
// one.
FtpClock::duration FtpControlConnection::ProbePause() const {
    const FtpClock::duration longest =
        std::min<FtpClock::duration>(kLongestProbePause, timeout_ / 2);
    if (!quickestRoundTrip_) {
        return longest;
    }
    return std::clamp<FtpClock::duration>(
        4 * *quickestRoundTrip_, kShortestProbePause,
        std::max<FtpClock::duration>(longest, kShortestProbePause));
}

// All lines are built first, so a refused command throws before any of the batch is sent.
std::vector<FtpReply> FtpControlConnection::ExecuteAll(const std::vector<std::string>& commands) {
    std::string lines;
    for (const std::string& command : commands) {
        lines += Line(command);
    }
    socket_.Write(lines, NextDeadline());
    return ReadBatchReplies(commands.size());
}

// Each reply within one time-out of the one before; the probe goes out once, after the first
// pause.
std::vector<FtpReply> FtpControlConnection::ReadBatchReplies(std::size_t count) {
    const FtpClock::duration pause = ProbePause();
    std::vector<FtpReply> replies;
    std::optional<std::size_t> readBeforeProbe;
    FtpDeadline deadline = NextDeadline();
    FtpDeadline probeAt = FtpClock::now() + pause;
    // After the probe one more reply is expected, the PWD's own.
    while (replies.size() < count + (readBeforeProbe ? 1 : 0)) {
        std::optional<FtpReply> reply;
        try {
            // Before the probe the wait ends at the pause, after it at the full time-out.
            reply = TryReadFinalReply(readBeforeProbe ? deadline : probeAt);
        } catch (const FtpConnectionError& error) {
            // A cancel or a 421 passes through unchanged; any other break during the batch counts
            // as the server closing over it.
            if (io_.Cancelled() || error.ReplyCode() == 421) {
                throw;
            }
            throw FtpBatchLost(
                "Der Server hat die Verbindung nach gemeinsam gesendeten Befehlen getrennt.", true);
        }
        // The first pause sends the probe once and records how many replies had come before it.
        if (!reply && !readBeforeProbe) {
            Send(kProbe);
            readBeforeProbe = replies.size();
            deadline = NextDeadline();
            continue;
        }
        // Still answering after the probe, yet replies are missing: lost, not slow.
        const bool probed = readBeforeProbe.has_value();
        // Example: three commands, two replies, then the probe; if the next reply is 257 while
        // only 2 of 3 have come, the server lost one. A silence after the probe counts as lost
        // only when replies came after it, else it is a plain time-out.
        const bool lost = reply ? probed && reply->code == kProbeReply && replies.size() < count
                                : replies.size() > *readBeforeProbe;
        if (lost) {
            throw FtpBatchLost("Der Server hat gemeinsam gesendete Befehle nicht beantwortet.",
                               false);
        }
        if (!reply) {
            throw ReplyTimedOut();
        }
        replies.push_back(std::move(*reply));
        // Each reply restarts both the time-out and the pause.
        deadline = NextDeadline();
        probeAt = FtpClock::now() + pause;
    }
    if (readBeforeProbe) {
        replies.pop_back();  // the probe's own
    }
    return replies;
}

}  // namespace quillav
