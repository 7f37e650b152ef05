#pragma once

#include <asio/ip/tcp.hpp>
#include <asio/ssl/stream.hpp>
#include <cstddef>
#include <memory>
#include <optional>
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

    // Writes move at most this many bytes at a time (the file is read in such chunks).
    static constexpr std::size_t kChunkSize = 8192;
    // The largest TLS record's payload: uploads under TLS write this much at a time.
    static constexpr std::size_t kTlsRecordSize = 16384;
    // Reads take up to this many bytes: what arrived while the program was busy comes in one
    // call instead of eight. With 8 KiB reads a loopback download reached only 67-72% of
    // curl's throughput, every chunk costing a system call and often a wake-up.
    static constexpr std::size_t kReceiveSize = 65536;

    // Starts reading up to kReceiveSize bytes into the completion's buffer.
    std::shared_ptr<FtpCompletion> StartRead();
    // The bytes read (a view into the completion's buffer); empty when the peer ended the
    // connection cleanly (FIN, under TLS close_notify). A connection cut in any other way throws.
    std::string_view TakeRead(const FtpCompletion& completion) const;
    // The view is valid until the next read; what names the step in a time-out's message.
    std::string_view ReadSome(FtpDeadline deadline, const std::string& what = "Empfang");

    void Write(std::string_view bytes, FtpDeadline deadline);

    // Ends the sending direction in order: close_notify under TLS (waiting for the peer's
    // answer, errors ignored), then FIN.
    void EndSending(FtpDeadline deadline);

    // Closes at once. Under TLS the session is marked as shut down, so that a session shared
    // with other connections stays resumable.
    void Close();

  private:
    [[noreturn]] void Fail(const std::string& step, const std::error_code& error) const;
    // Plain connections: bytes that are already there are taken without a trip through the
    // event loop, which at loopback speed costs as much as the copy itself. None when nothing
    // is waiting.
    std::optional<std::string_view> TryReadNow();
    // Plain connections: sends what the socket takes at once; returns the rest.
    std::string_view TryWriteNow(std::string_view bytes);
    void MakeNonBlocking();

    std::shared_ptr<FtpCompletion> lastRead_;  // keeps the bytes ReadSome returned alive
    std::vector<char> readNow_;
    bool nonBlocking_ = false;

    FtpIo& io_;
    asio::ssl::stream<asio::ip::tcp::socket> stream_;
    std::string what_;
    bool secured_ = false;
};

}  // namespace quillav
