/*
 * Drives one FTP connection over asio, first as plain TCP and, once StartHandshake has set
 * secured_, through the TLS stream wrapped around the same socket. Each asynchronous operation
 * writes its outcome into a shared FtpCompletion, and each blocking method pumps FtpIo::WaitUntil
 * until that completion's done flag is set or the deadline passes. On plain connections ReadSome
 * and Write first try non-blocking system calls and use the event loop only when the socket would
 * block. Failures go through Fail, which turns the error into an FtpConnectionError naming the
 * connection.
 */
#include "remote/ftp_socket.h"

#include <asio/connect.hpp>
#include <asio/write.hpp>

#include "remote/ftp_errors.h"

namespace quillav {
namespace {

// The handler captures the shared_ptr, so the completion and its buffer stay alive while the
// operation is pending, even when the waiting caller has already thrown out of WaitUntil.
auto Completer(const std::shared_ptr<FtpCompletion>& completion) {
    return [completion](const std::error_code& error, std::size_t bytes = 0) {
        completion->error = error;
        completion->bytes = bytes;
        completion->done = true;
    };
}

}  // namespace

FtpSocket::FtpSocket(FtpIo& io, asio::ssl::context& tls, std::string what)
    : io_(io), stream_(io.Context(), tls), what_(std::move(what)) {}

FtpSocket::~FtpSocket() {
    // Close aborts pending operations, and RunReady then runs their handlers while this socket
    // still exists.
    Close();
    io_.RunReady();
}

void FtpSocket::Connect(const std::vector<asio::ip::tcp::endpoint>& endpoints,
                        FtpDeadline deadline) {
    auto completion = std::make_shared<FtpCompletion>();
    asio::async_connect(Tcp(), endpoints,
                        [completion](const std::error_code& error, const asio::ip::tcp::endpoint&) {
                            completion->error = error;
                            completion->done = true;
                        });
    io_.WaitUntil([&] { return completion->done; }, deadline, "Verbindungsaufbau");
    if (completion->error) {
        Fail("Verbindungsaufbau", completion->error);
    }
    std::error_code ignored;
    // TCP_NODELAY is best effort: if setting it fails, the connection stays usable.
    Tcp().set_option(asio::ip::tcp::no_delay(true), ignored);  // commands go out at once
}

std::shared_ptr<FtpCompletion> FtpSocket::StartHandshake() {
    auto completion = std::make_shared<FtpCompletion>();
    // secured_ is set before the handshake finishes, so later reads and writes go through the TLS
    // stream, and Close marks the session shut down even after a failed handshake.
    secured_ = true;
    stream_.async_handshake(asio::ssl::stream_base::client,
                            [completion](const std::error_code& error) {
                                completion->error = error;
                                completion->done = true;
                            });
    return completion;
}

// This is the blocking sequence of StartHandshake, a wait and CheckHandshake; the split parts let
// a caller wait on the completion itself.
void FtpSocket::Handshake(FtpDeadline deadline) {
    const auto completion = StartHandshake();
    io_.WaitUntil([&] { return completion->done; }, deadline, "TLS-Aushandlung");
    CheckHandshake(*completion);
}

void FtpSocket::CheckHandshake(const FtpCompletion& completion) const {
    if (completion.error) {
        Fail("TLS-Aushandlung", completion.error);
    }
}

std::shared_ptr<FtpCompletion> FtpSocket::StartRead() {
    // The last read's completion serves again once nobody else holds it: no allocation and no
    // clearing of the buffer for every chunk of a long transfer.
    auto completion =
        lastRead_ && lastRead_.use_count() == 1 ? lastRead_ : std::make_shared<FtpCompletion>();
    lastRead_ = completion;
    completion->done = false;
    completion->error.clear();
    completion->bytes = 0;
    // For a reused completion the buffer already holds kReceiveSize bytes and resize does nothing,
    // so only a fresh completion pays for allocation and zero fill.
    completion->buffer.resize(kReceiveSize);
    const auto buffer = asio::buffer(completion->buffer);
    // The layer follows secured_: after a handshake, the raw socket would return encrypted
    // records.
    if (secured_) {
        stream_.async_read_some(buffer, Completer(completion));
    } else {
        Tcp().async_read_some(buffer, Completer(completion));
    }
    return completion;
}

std::string_view FtpSocket::TakeRead(const FtpCompletion& completion) const {
    // Under TLS, eof means close_notify arrived; an end without it is stream_truncated.
    if (completion.error == asio::error::eof) {
        return {};
    }
    if (completion.error) {
        Fail("Empfang", completion.error);
    }
    // bytes limits the view to what arrived, since the buffer always keeps kReceiveSize bytes.
    return {completion.buffer.data(), completion.bytes};
}

// Once per connection: setting the mode is a system call of its own.
void FtpSocket::MakeNonBlocking() {
    // On failure nonBlocking_ stays false, so the next call tries again.
    if (!nonBlocking_) {
        std::error_code error;
        Tcp().non_blocking(true, error);
        nonBlocking_ = !error;
    }
}

std::optional<std::string_view> FtpSocket::TryReadNow() {
    readNow_.resize(kReceiveSize);
    std::error_code error;
    MakeNonBlocking();
    const std::size_t count = Tcp().read_some(asio::buffer(readNow_), error);
    // would_block and try_again both mean nothing is waiting, and ReadSome then starts an
    // asynchronous read.
    if (error == asio::error::would_block || error == asio::error::try_again) {
        return std::nullopt;
    }
    if (error && error != asio::error::eof) {
        Fail("Empfang", error);
    }
    // Checkpoint is called here because this path never reaches WaitUntil. Eof gives an empty
    // view, the same clean-end signal TakeRead gives.
    io_.Checkpoint();
    return std::string_view(readNow_.data(), error ? 0 : count);
}

std::string_view FtpSocket::TryWriteNow(std::string_view bytes) {
    std::error_code error;
    MakeNonBlocking();
    // A partial write removes only the sent prefix. For example, 20000 bytes of which the socket
    // takes 16384 leaves 3616 bytes returned for the asynchronous path.
    while (!bytes.empty()) {
        const std::size_t count = Tcp().write_some(asio::buffer(bytes.data(), bytes.size()), error);
        if (error == asio::error::would_block || error == asio::error::try_again) {
            break;
        }
        if (error) {
            Fail("Senden", error);
        }
        bytes.remove_prefix(count);
    }
    return bytes;
}

std::string_view FtpSocket::ReadSome(FtpDeadline deadline, const std::string& what) {
    // Under TLS the fast path is skipped, because the raw socket carries records that must pass
    // through the stream.
    if (!secured_) {
        if (const auto bytes = TryReadNow()) {
            return *bytes;
        }
    }
    const auto completion = StartRead();
    io_.WaitUntil([&] { return completion->done; }, deadline, what);
    return TakeRead(*completion);
}

void FtpSocket::Write(std::string_view bytes, FtpDeadline deadline) {
    if (!secured_) {
        bytes = TryWriteNow(bytes);
        if (bytes.empty()) {
            io_.Checkpoint();
            return;
        }
    }
    // The rest is copied into the completion because async_write may still read the buffer after a
    // timed-out wait has thrown, when the caller's bytes may be gone.
    auto completion = std::make_shared<FtpCompletion>();
    completion->buffer.assign(bytes.begin(), bytes.end());
    const auto buffer = asio::buffer(completion->buffer);
    if (secured_) {
        asio::async_write(stream_, buffer, Completer(completion));
    } else {
        asio::async_write(Tcp(), buffer, Completer(completion));
    }
    io_.WaitUntil([&] { return completion->done; }, deadline, "Senden");
    if (completion->error) {
        Fail("Senden", completion->error);
    }
}

void FtpSocket::EndSending(FtpDeadline deadline) {
    if (secured_) {
        auto completion = std::make_shared<FtpCompletion>();
        stream_.async_shutdown([completion](const std::error_code& error) {
            completion->error = error;
            completion->done = true;
        });
        io_.WaitUntil([&] { return completion->done; }, deadline, "TLS-Abschluss");
    }
    std::error_code ignored;
    // The FIN follows close_notify in either case; its error is ignored.
    Tcp().shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
}

void FtpSocket::Close() {
    if (secured_) {
        // These are flags only and nothing is sent, so Close never waits on the peer.
        SSL_set_shutdown(NativeTls(), SSL_SENT_SHUTDOWN | SSL_RECEIVED_SHUTDOWN);
    }
    std::error_code ignored;
    Tcp().close(ignored);
}

void FtpSocket::Fail(const std::string& step, const std::error_code& error) const {
    // Eof means the peer closed the connection, so the message reports a disconnect instead of an
    // error text.
    if (error == asio::error::eof) {
        throw FtpConnectionError("Die " + what_ + " wurde vom Server getrennt.");
    }
    throw FtpConnectionError("Die " + what_ + " ist gescheitert (" + step +
                             "): " + error.message());
}

}  // namespace quillav
