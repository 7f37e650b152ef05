// Transfers over a data connection: listings, downloads and uploads.

#include <array>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "remote/ftp_client_impl.h"
#include "remote/ftp_line_cutter.h"
#include "remote/ftp_socket.h"

namespace quillav {
namespace {

// The network moves 8 KiB at a time; the local file is read and written in larger pieces, so
// that a large transfer does not cost one file system call per chunk.
constexpr std::size_t kFileBufferSize = 256 * 1024;

// Cuts a listing into its non-empty lines as it arrives, so that the listing is never held
// twice; throws FtpProtocolError beyond the limits. A listing line has the limit of a reply
// line, checked as the line arrives: a server cannot make the client hold one huge line.
class ListingLines {
  public:
    explicit ListingLines(const FtpLimits& limits)
        : limits_(limits), line_(limits.replyLineBytes, "listing") {}

    void Feed(std::string_view bytes) {
        received_ += bytes.size();
        if (received_ > limits_.listingBytes) {
            throw FtpProtocolError("listing longer than " + std::to_string(limits_.listingBytes) +
                                   " bytes");
        }
        while (!bytes.empty()) {
            if (line_.Cut(bytes)) {
                Keep(line_.Line());
            }
        }
    }

    std::vector<std::string> Take() {
        std::string_view lineEnd = "\n";  // the last line may come without one
        if (line_.Cut(lineEnd)) {
            Keep(line_.Line());
        }
        return std::move(lines_);
    }

  private:
    // A copy of the right size; the cutter keeps its buffer for the next line.
    void Keep(const std::string& line) {
        if (line.empty()) {
            return;
        }
        if (lines_.size() == limits_.listingLines) {
            throw FtpProtocolError("listing of more than " + std::to_string(limits_.listingLines) +
                                   " lines");
        }
        lines_.push_back(line);
    }

    const FtpLimits& limits_;
    FtpLineCutter line_;
    std::size_t received_ = 0;
    std::vector<std::string> lines_;
};

std::string PortCommand(const asio::ip::tcp::endpoint& endpoint) {
    const auto port = std::to_string(endpoint.port());
    const auto address = endpoint.address();
    if (address.is_v6()) {
        return "EPRT |2|" + address.to_string() + "|" + port + "|";
    }
    std::string command = "PORT ";
    for (const unsigned char part : address.to_v4().to_bytes()) {
        command += std::to_string(part) + ",";
    }
    return command + std::to_string(endpoint.port() / 256) + "," +
           std::to_string(endpoint.port() % 256);
}

}  // namespace

// Data connections go to the control connection's peer whatever address a PASV reply names,
// so that a server cannot send the client to a third host.
asio::ip::tcp::endpoint FtpClient::Impl::PassiveEndpoint() {
    const asio::ip::address& peer = control_->PeerAddress();
    const bool epsvFirst = peer.is_v6() || features_.Has("EPSV");
    std::optional<FtpReply> refusal;
    std::string refused;
    for (const bool epsv : {epsvFirst, !epsvFirst}) {
        if (!epsv && peer.is_v6()) {
            break;  // PASV cannot name an IPv6 port
        }
        const std::string command = epsv ? "EPSV" : "PASV";
        const FtpReply reply = control_->Execute(command);
        if (epsv && reply.code == 229) {
            return {peer, ParseEpsvReply(reply)};
        }
        if (!epsv && reply.code == 227) {
            return {peer, ParsePasvReply(reply).port};
        }
        if (!refusal) {
            refusal = reply;
            refused = command;
        }
    }
    throw Refused(refused, *refusal);
}

void FtpClient::Impl::AnnounceActive(FtpDataChannel& channel) {
    Expect(PortCommand(channel.Listen(control_->LocalAddress(), control_->PeerAddress())));
}

FtpClient::Impl::TransferStart FtpClient::Impl::StartTransfer(const std::string& command) {
    SwitchToBinary(true);
    auto channel = std::make_unique<FtpDataChannel>(io_, *tls_, settings_.timeout, limits_);
    if (settings_.passive) {
        channel->Connect(PassiveEndpoint());
    } else {
        AnnounceActive(*channel);
    }
    control_->Send(command);
    // The data connection opens (TLS handshake included) only after the server's 1xx reply,
    // as in RFC 4217's examples: earlier, some servers have not taken the command yet.
    FtpSocket* tlsControl = settings_.tls ? &control_->Socket() : nullptr;
    std::optional<FtpReply> reply;
    io_.WaitUntil(
        [&] {
            if (!reply) {
                reply = control_->TakeReply();
            }
            return reply && (!IsPreliminary(reply->code) || channel->Open(tlsControl));
        },
        control_->NextDeadline(), "Datenverbindung");
    if (!IsPreliminary(reply->code)) {
        return {nullptr, *reply};
    }
    return {std::move(channel), {}};
}

// The transfer's own time-out is the data channel's, which each chunk renews; the wait for the
// final reply starts afresh once the data is through, so a long transfer is never cut short.
void FtpClient::Impl::FinishTransfer(const std::string& command) {
    const FtpReply reply = control_->ReadFinalReply(control_->NextDeadline());
    if (reply.code != 226 && reply.code != 250) {
        throw Refused(command, reply);
    }
}

void FtpClient::Impl::Receive(FtpDataChannel& channel,
                              const std::function<void(std::string_view)>& sink,
                              bool reportProgress) {
    std::int64_t moved = 0;
    for (std::string_view bytes = channel.Read(); !bytes.empty(); bytes = channel.Read()) {
        sink(bytes);
        moved += static_cast<std::int64_t>(bytes.size());
        if (reportProgress && callbacks_.work) {
            callbacks_.work(moved);
        }
    }
    channel.FinishReceiving();
}

// MLSD where the server offers it (exact types, no guessing at "ls" formats). Otherwise
// "LIST -a": vsftpd, pure-ftpd and proftpd leave dot files out of a plain LIST, and a scan or
// backup must see them; a server that answers "-a" with 5xx gets a plain LIST from then on.
// The LIST parser drops the "." and ".." entries that "-a" brings.
DirectoryListing FtpClient::Impl::List() {
    const bool mlsd = features_.Has("MLST");
    std::string command = mlsd ? "MLSD" : listAllRefused_ ? "LIST" : "LIST -a";
    TransferStart start = StartTransfer(command);
    if (!start.channel && command == "LIST -a" && start.refusal.code / 100 == 5) {
        listAllRefused_ = true;
        command = "LIST";
        start = StartTransfer(command);
    }
    if (!start.channel) {
        throw Refused(command, start.refusal);
    }
    ListingLines listing(limits_);
    Receive(
        *start.channel, [&](std::string_view bytes) { listing.Feed(bytes); }, false);
    start.channel.reset();
    FinishTransfer(command);
    const auto lines = listing.Take();
    return mlsd ? ParseMlsdListing(lines) : ParseListListing(lines);
}

void FtpClient::Impl::Get(const std::string& remotePath, const std::filesystem::path& localFile) {
    const std::string command = "RETR " + remotePath;
    TransferStart start = StartTransfer(command);
    if (!start.channel) {
        throw Refused(command, start.refusal);
    }
    // Opened only now, so that a refused download leaves the local file alone. A local
    // failure from here on must drop the connection: the server is already sending.
    // The buffer must outlive the stream, whose destructor still flushes into it.
    std::vector<char> fileBuffer(kFileBufferSize);
    std::ofstream file;
    file.rdbuf()->pubsetbuf(fileBuffer.data(), static_cast<std::streamsize>(fileBuffer.size()));
    file.open(localFile, std::ios::binary | std::ios::trunc);
    const auto localFailure = [&] {
        return FtpConnectionError("Die lokale Datei " + localFile.string() +
                                  " konnte nicht geschrieben werden.");
    };
    if (!file) {
        throw localFailure();
    }
    if (callbacks_.workBegin) {
        callbacks_.workBegin();
    }
    Receive(
        *start.channel,
        [&](std::string_view bytes) {
            if (!file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
                throw localFailure();
            }
        },
        true);
    start.channel.reset();
    file.close();
    if (!file) {
        throw localFailure();
    }
    FinishTransfer(command);
}

void FtpClient::Impl::Put(const std::filesystem::path& localFile, const std::string& remotePath) {
    std::vector<char> fileBuffer(kFileBufferSize);  // outlives the stream that uses it
    std::ifstream file;
    file.rdbuf()->pubsetbuf(fileBuffer.data(), static_cast<std::streamsize>(fileBuffer.size()));
    file.open(localFile, std::ios::binary);
    if (!file) {
        throw FtpError("Die lokale Datei " + localFile.string() + " konnte nicht gelesen werden.");
    }
    const std::string command = "STOR " + remotePath;
    TransferStart start = StartTransfer(command);
    if (!start.channel) {
        throw Refused(command, start.refusal);
    }
    if (callbacks_.workBegin) {
        callbacks_.workBegin();
    }
    // Under TLS every write becomes a record of its own: a full record (16 KiB) halves the
    // records the server has to open compared with 8 KiB chunks.
    std::array<char, FtpSocket::kTlsRecordSize> buffer;
    const std::size_t chunk = settings_.tls ? FtpSocket::kTlsRecordSize : FtpSocket::kChunkSize;
    std::int64_t moved = 0;
    while (file) {
        file.read(buffer.data(), static_cast<std::streamsize>(chunk));
        const auto count = static_cast<std::size_t>(file.gcount());
        if (count == 0) {
            break;
        }
        start.channel->Write({buffer.data(), count});
        moved += static_cast<std::int64_t>(count);
        if (callbacks_.work) {
            callbacks_.work(moved);
        }
    }
    if (file.bad()) {
        // Ending the data connection now would store a cut file as if complete.
        throw FtpConnectionError("Die lokale Datei " + localFile.string() +
                                 " konnte nicht gelesen werden.");
    }
    start.channel->FinishSending();
    start.channel.reset();
    FinishTransfer(command);
}

}  // namespace quillav
