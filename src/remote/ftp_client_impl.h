#pragma once

#include <asio/ip/tcp.hpp>
#include <asio/ssl/context.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "remote/ftp_client.h"
#include "remote/ftp_control_connection.h"
#include "remote/ftp_data_channel.h"
#include "remote/ftp_io.h"
#include "remote/ftp_limits.h"
#include "remote/ftp_reply.h"

namespace quillav {

// The client's state and its operations without the guard that every public call passes
// (ftp_client.cpp): the operations here assume a connection and may throw anything the
// guard turns into the documented errors.
class FtpClient::Impl {
  public:
    Impl(CertificateTrust& trust, FtpClientCallbacks callbacks);

    // ftp_client.cpp
    template <class Operation>
    auto Guarded(Operation&& operation);
    void ConnectAndLogOn();
    void StartTls(const std::string& host, int port);
    void LogOn();
    void ReadFeatures();
    void DropConnection();
    void Disconnect(bool notifyPeer);
    bool Connected() const;
    void Abort();
    void RequireConnected() const;
    FtpReply Expect(const std::string& command);
    FtpError Refused(const std::string& command, const FtpReply& reply) const;
    std::string WithoutPasswords(std::string text) const;
    std::int64_t Size(const std::string& path);
    void SwitchToBinary(bool required);

    // ftp_batches.cpp
    // The replies of commands sent together; nullopt when the server takes one at a time, or
    // when it has just lost them (`lost`; connected anew then, the commands may go together
    // once more, since a connection closed once proves nothing).
    std::optional<std::vector<FtpReply>> Together(const std::vector<std::string>& commands,
                                                  bool& lost);
    // Together, else one at a time.
    std::vector<FtpReply> ExecuteBatch(const std::vector<std::string>& commands);
    std::vector<FtpReply> ExecuteEach(const std::vector<std::string>& commands);
    void Rename(const std::string& from, const std::string& to);
    void TakeOneCommandAtATime();

    // ftp_transfer.cpp
    // The data channel of a transfer the server accepted (1xx), or the server's refusal.
    struct TransferStart {
        std::unique_ptr<FtpDataChannel> channel;
        FtpReply refusal;
    };
    TransferStart StartTransfer(const std::string& command);
    void FinishTransfer(const std::string& command);
    asio::ip::tcp::endpoint PassiveEndpoint();
    void AnnounceActive(FtpDataChannel& channel);
    void Receive(FtpDataChannel& channel, const std::function<void(std::string_view)>& sink,
                 bool reportProgress);
    DirectoryListing List();
    void Get(const std::string& remotePath, const std::filesystem::path& localFile);
    void Put(const std::filesystem::path& localFile, const std::string& remotePath);

    // ftp_file_times.cpp
    DateTime FileDate(const std::string& path);
    std::vector<DateTime> FileDates(const std::vector<std::string>& paths);
    void SetModTime(const std::string& path, DateTime local);

    FtpClientSettings settings_;
    FtpLimits limits_;
    CertificateTrust& trust_;
    FtpClientCallbacks callbacks_;
    // Declared before what uses them: destroyed after.
    FtpIo io_;
    std::unique_ptr<asio::ssl::context> tls_;
    std::unique_ptr<FtpControlConnection> control_;
    FtpFeatures features_;
    bool connected_ = false;
    int depth_ = 0;                // public calls in progress (1 at most, plus re-entrant ones)
    bool binary_ = false;          // TYPE I is in force
    bool listAllRefused_ = false;  // the server answered "LIST -a" with 5xx
    // Kept across reconnects: they describe the server, not the connection.
    bool oneAtATime_ = false;
    int closedAfterBatch_ = 0;  // connections closed in a row over commands sent together
};

}  // namespace quillav
