#include "remote/ftp_data_channel.h"

#include <openssl/obj_mac.h>
#include <openssl/ssl.h>

#include <iterator>

#include "remote/ftp_errors.h"
#include "remote/ftp_tls.h"

namespace quillav {
namespace {

// The control connection's key exchange group goes first, so that the data connection's
// ClientHello carries the key share the server takes: otherwise a server that prefers another
// group (vsftpd: P-256) answers every data connection with a HelloRetryRequest, one more round
// trip and key generation per file. The other groups stay offered behind it.
void OfferGroupOf(SSL* control, SSL* data) {
    const int taken = static_cast<int>(SSL_get_negotiated_group(control));
    if (taken <= 0) {
        return;
    }
    int groups[] = {taken, NID_X25519, NID_X9_62_prime256v1, NID_secp384r1, NID_secp521r1};
    std::size_t count = 1;
    for (std::size_t i = 1; i < std::size(groups); ++i) {
        if (groups[i] != taken) {
            groups[count++] = groups[i];
        }
    }
    SSL_set1_groups(data, groups, count);
}

std::string TooSlowStep(std::size_t bytes, std::chrono::milliseconds window) {
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(window).count();
    return "Empfang: weniger als " + std::to_string(bytes) + " Bytes in " +
           std::to_string(seconds) + (seconds == 1 ? " Sekunde" : " Sekunden");
}

}  // namespace

FtpDataChannel::FtpDataChannel(FtpIo& io, asio::ssl::context& tls,
                               std::chrono::milliseconds timeout, const FtpLimits& limits)
    : io_(io),
      timeout_(timeout),
      window_(timeout * limits.transferWindowTimeouts),
      windowMinimum_(limits.transferWindowBytes),
      tooSlow_(TooSlowStep(limits.transferWindowBytes, window_)),
      socket_(io, tls, "Datenverbindung"),
      acceptor_(io.Context()) {}

FtpDataChannel::~FtpDataChannel() {
    // Accept and handshake handlers refer to this object: let them see their abort now.
    std::error_code ignored;
    acceptor_.close(ignored);
    if (!finished_) {
        // A reset, not a FIN: the server must not take a broken-off upload for a whole file.
        socket_.Tcp().set_option(asio::socket_base::linger(true, 0), ignored);
    }
    socket_.Close();
    io_.RunReady();
}

void FtpDataChannel::Connect(const asio::ip::tcp::endpoint& server) {
    socket_.Connect({server}, NextDeadline());
}

asio::ip::tcp::endpoint FtpDataChannel::Listen(const asio::ip::address& localAddress,
                                               const asio::ip::address& allowedPeer) {
    const asio::ip::tcp::endpoint any(localAddress, 0);
    std::error_code error;
    acceptor_.open(any.protocol(), error);
    if (!error) {
        acceptor_.bind(any, error);
    }
    if (!error) {
        acceptor_.listen(1, error);
    }
    if (error) {
        throw FtpConnectionError("Die Datenverbindung kann nicht angeboten werden: " +
                                 error.message());
    }
    allowedPeer_ = allowedPeer;
    accepting_ = std::make_shared<FtpCompletion>();
    StartAccept();
    return acceptor_.local_endpoint();
}

void FtpDataChannel::StartAccept() {
    acceptor_.async_accept(socket_.Tcp(),
                           [this, completion = accepting_](const std::error_code& error) {
                               if (!completion->done) {
                                   OnAccepted(error);
                               }
                           });
}

void FtpDataChannel::OnAccepted(const std::error_code& error) {
    if (!error) {
        std::error_code peerError;
        const auto peer = socket_.Tcp().remote_endpoint(peerError).address();
        if (peerError || peer != allowedPeer_) {
            // Someone other than the server: refuse and wait on for the server.
            socket_.Close();
            StartAccept();
            return;
        }
    }
    accepting_->error = error;
    accepting_->done = true;
    std::error_code ignored;
    acceptor_.close(ignored);
}

bool FtpDataChannel::Open(FtpSocket* control) {
    if (ready_) {
        return true;
    }
    if (accepting_ && !accepting_->done) {
        return false;
    }
    if (accepting_ && accepting_->error) {
        throw FtpConnectionError("Der Server hat keine Datenverbindung aufgebaut: " +
                                 accepting_->error.message());
    }
    if (control == nullptr) {
        ready_ = true;
        return true;
    }
    if (!handshaking_) {
        // Only now: a server may drop a data connection whose ClientHello comes before it has
        // taken the transfer command.
        if (SSL_SESSION* session = SSL_get1_session(control->NativeTls())) {
            SSL_set_session(socket_.NativeTls(), session);
            SSL_SESSION_free(session);
        }
        OfferGroupOf(control->NativeTls(), socket_.NativeTls());
        handshaking_ = socket_.StartHandshake();
    }
    if (!handshaking_->done) {
        return false;
    }
    socket_.CheckHandshake(*handshaking_);
    if (PeerCertificateFingerprint(socket_.NativeTls()) !=
        PeerCertificateFingerprint(control->NativeTls())) {
        throw FtpConnectionError(
            "Die Datenverbindung zeigt ein anderes Zertifikat als die Steuerverbindung.");
    }
    ready_ = true;
    return true;
}

// A wait ends at the time-out, or at the end of the window when that comes first and the
// window still lacks bytes.
std::string_view FtpDataChannel::Read() {
    const auto now = FtpClock::now();
    if (windowEnd_ == FtpDeadline{}) {
        windowEnd_ = now + window_;
    }
    const auto idle = now + timeout_;
    const bool windowFirst = windowBytes_ < windowMinimum_ && windowEnd_ < idle;
    const auto bytes =
        windowFirst ? socket_.ReadSome(windowEnd_, tooSlow_) : socket_.ReadSome(idle, "Empfang");
    CountReceived(bytes.size());
    return bytes;
}

// Bytes that came only after the window's end still count for it: they were waiting when the
// wait ended.
void FtpDataChannel::CountReceived(std::size_t bytes) {
    windowBytes_ += bytes;
    const auto now = FtpClock::now();
    if (bytes == 0 || now < windowEnd_) {
        return;
    }
    if (windowBytes_ < windowMinimum_) {
        throw FtpConnectionError("Zeitüberschreitung der FTP-Verbindung (" + tooSlow_ + ").");
    }
    const auto next = windowEnd_ + window_;
    windowEnd_ = next > now ? next : now + window_;  // never a window that is over already
    windowBytes_ = 0;
}

void FtpDataChannel::Write(std::string_view bytes) {
    socket_.Write(bytes, NextDeadline());
}

void FtpDataChannel::FinishReceiving() {
    // The server's close_notify is in; ours keeps the shared TLS session resumable.
    socket_.EndSending(NextDeadline());
    socket_.Close();
    finished_ = true;
}

void FtpDataChannel::FinishSending() {
    socket_.EndSending(NextDeadline());
    socket_.Close();
    finished_ = true;
}

}  // namespace quillav
