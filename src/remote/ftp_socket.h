#pragma once

#include <asio/ip/tcp.hpp>
#include <asio/ssl/stream.hpp>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "remote/ftp_io.h"

namespace quillav {

// One TCP connection of the FTP client, clear at first and encrypted after Handshake. Every
// blocking call waits through FtpIo and throws FtpConnectionError when the connection fails,
// times out or is cancelled; what names the connection in those messages.
class FtpSocket {
  public:
    FtpSocket(FtpIo& io, asio::ssl::context& tls, std::string what);
    // Closes the connection and runs the handlers of its aborted operations.
    ~FtpSocket();
    FtpSocket(const FtpSocket&) = delete;
    FtpSocket& operator=(const FtpSocket&) = delete;

    asio::ip::tcp::socket& Tcp() { return stream_.next_layer(); }
    SSL* NativeTls() { return stream_.native_handle(); }
    bool Secured() const { return secured_; }
    bool IsOpen() const { return stream_.next_layer().is_open(); }

    // Connects to the first of the addresses that answers.
    void Connect(const std::vector<asio::ip::tcp::endpoint>& endpoints, FtpDeadline deadline);

    // Starts the TLS client handshake; the connection counts as encrypted from now on.
    std::shared_ptr<FtpCompletion> StartHandshake();
    void Handshake(FtpDeadline deadline);
    // Throws FtpConnectionError when a handshake completed with an error.
    void CheckHandshake(const FtpCompletion& completion) const;

    // Application reads and writes move at most this many bytes at a time.
    static constexpr std::size_t kChunkSize = 8192;

    // Starts reading up to kChunkSize bytes into the completion's buffer.
    std::shared_ptr<FtpCompletion> StartRead();
    // The bytes read (a view into the completion's buffer); empty when the peer ended the
    // connection cleanly (FIN, under TLS close_notify). A connection cut in any other way throws.
    std::string_view TakeRead(const FtpCompletion& completion) const;
    // The view is valid until the next read.
    std::string_view ReadSome(FtpDeadline deadline);

    void Write(std::string_view bytes, FtpDeadline deadline);

    // Ends the sending direction in order: close_notify under TLS (waiting for the peer's
    // answer, errors ignored), then FIN.
    void EndSending(FtpDeadline deadline);

    // Closes at once. Under TLS the session is marked as shut down, so that a session shared
    // with other connections stays resumable.
    void Close();

  private:
    [[noreturn]] void Fail(const std::string& step, const std::error_code& error) const;

    std::shared_ptr<FtpCompletion> lastRead_;  // keeps the bytes ReadSome returned alive

    FtpIo& io_;
    asio::ssl::stream<asio::ip::tcp::socket> stream_;
    std::string what_;
    bool secured_ = false;
};

}  // namespace quillav
