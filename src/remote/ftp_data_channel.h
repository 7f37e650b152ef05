#pragma once

#include <asio/ip/tcp.hpp>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "remote/ftp_io.h"
#include "remote/ftp_limits.h"
#include "remote/ftp_socket.h"

namespace quillav {

// One data connection, passive (we connect) or active (the server connects to us), clear or
// under TLS. Under TLS the handshake resumes the control connection's session (some servers
// insist on that) and must show the control connection's certificate.
class FtpDataChannel {
  public:
    FtpDataChannel(FtpIo& io, asio::ssl::context& tls, std::chrono::milliseconds timeout,
                   const FtpLimits& limits);
    ~FtpDataChannel();
    FtpDataChannel(const FtpDataChannel&) = delete;
    FtpDataChannel& operator=(const FtpDataChannel&) = delete;

    // Passive mode: connects before the transfer command.
    void Connect(const asio::ip::tcp::endpoint& server);
    // Active mode: listens on localAddress and starts accepting; returns the address to
    // announce with PORT or EPRT. Only a connection from allowedPeer (the server) is taken.
    asio::ip::tcp::endpoint Listen(const asio::ip::address& localAddress,
                                   const asio::ip::address& allowedPeer);

    // To be called once the server accepted the transfer command (1xx) and again until it
    // returns true: waits for the server's connection (active mode), then, when control is
    // given, runs the TLS handshake resuming control's session and expecting its certificate.
    // Never waits itself. Throws FtpConnectionError when opening failed.
    bool Open(FtpSocket* control);

    // The next bytes; empty when the server ended the transfer cleanly. Throws
    // FtpConnectionError after a time-out without bytes, and when a window of the limits'
    // transferWindowTimeouts time-outs brought fewer than transferWindowBytes: a trickle.
    std::string_view Read();
    // Each call must be through within a time-out: with chunks of 8 KiB or more an upload
    // needs no window of its own.
    void Write(std::string_view bytes);
    // After the last Read: answers the server's close_notify and closes.
    void FinishReceiving();
    // After the last Write: close_notify and FIN, so the server sees the file complete.
    void FinishSending();

  private:
    void StartAccept();
    void OnAccepted(const std::error_code& error);
    FtpDeadline NextDeadline() const { return FtpClock::now() + timeout_; }
    void CountReceived(std::size_t bytes);

    FtpIo& io_;
    std::chrono::milliseconds timeout_;
    std::chrono::milliseconds window_;
    std::size_t windowMinimum_;
    std::string tooSlow_;          // the step a trickling transfer's time-out names
    FtpDeadline windowEnd_{};      // of the window in progress; set by the first Read
    std::size_t windowBytes_ = 0;  // received in it
    FtpSocket socket_;
    asio::ip::tcp::acceptor acceptor_;
    asio::ip::address allowedPeer_;
    std::shared_ptr<FtpCompletion> accepting_;  // active mode: done once the server is in
    std::shared_ptr<FtpCompletion> handshaking_;
    bool ready_ = false;
    bool finished_ = false;  // ended in order by FinishReceiving or FinishSending
};

}  // namespace quillav
