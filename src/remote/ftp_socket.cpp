#include "remote/ftp_socket.h"

#include <asio/connect.hpp>
#include <asio/write.hpp>

#include "remote/ftp_errors.h"

namespace quillav {
namespace {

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
    Tcp().set_option(asio::ip::tcp::no_delay(true), ignored);  // commands go out at once
}

std::shared_ptr<FtpCompletion> FtpSocket::StartHandshake() {
    auto completion = std::make_shared<FtpCompletion>();
    secured_ = true;
    stream_.async_handshake(asio::ssl::stream_base::client,
                            [completion](const std::error_code& error) {
                                completion->error = error;
                                completion->done = true;
                            });
    return completion;
}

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
    auto completion = std::make_shared<FtpCompletion>();
    completion->buffer.resize(kChunkSize);
    const auto buffer = asio::buffer(completion->buffer);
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
    return {completion.buffer.data(), completion.bytes};
}

std::string_view FtpSocket::ReadSome(FtpDeadline deadline) {
    lastRead_ = StartRead();
    const auto completion = lastRead_;
    io_.WaitUntil([&] { return completion->done; }, deadline, "Empfang");
    return TakeRead(*completion);
}

void FtpSocket::Write(std::string_view bytes, FtpDeadline deadline) {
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
    Tcp().shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
}

void FtpSocket::Close() {
    if (secured_) {
        SSL_set_shutdown(NativeTls(), SSL_SENT_SHUTDOWN | SSL_RECEIVED_SHUTDOWN);
    }
    std::error_code ignored;
    Tcp().close(ignored);
}

void FtpSocket::Fail(const std::string& step, const std::error_code& error) const {
    if (error == asio::error::eof) {
        throw FtpConnectionError("Die " + what_ + " wurde vom Server getrennt.");
    }
    throw FtpConnectionError("Die " + what_ + " ist gescheitert (" + step +
                             "): " + error.message());
}

}  // namespace quillav
