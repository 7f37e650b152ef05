#include "remote/ftp_client.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "platform/secret_text.h"
#include "remote/ftp_client_impl.h"
#include "remote/ftp_proxy_logon.h"
#include "remote/ftp_tls.h"

namespace quillav {
namespace {

constexpr std::chrono::milliseconds kQuitReplyWait{2000};

void ReplaceAll(std::string& text, const std::string& secret) {
    if (secret.empty()) {
        return;
    }
    for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3)) {
        text.replace(at, secret.size(), "***");
    }
}

}  // namespace

FtpClient::Impl::Impl(CertificateTrust& trust, FtpClientCallbacks callbacks)
    : trust_(trust), callbacks_(std::move(callbacks)), io_(callbacks_.processMessages) {}

// Every public operation runs in here: one at a time, with the cancel flag cleared, and any
// failure of the connection leaves the client disconnected, so that no stale reply or half
// finished transfer reaches the next command.
template <class Operation>
auto FtpClient::Impl::Guarded(Operation&& operation) {
    if (depth_ > 0) {
        throw FtpError("Der FTP-Client führt bereits einen Befehl aus.");
    }
    struct Depth {
        int& depth;
        ~Depth() { --depth; }
    } depth{++depth_};
    io_.ClearCancel();
    try {
        return operation();
    } catch (const FtpCertificateError&) {
        DropConnection();
        throw;
    } catch (const FtpConnectionError& error) {
        DropConnection();
        const std::string message = WithoutPasswords(error.what());
        if (message != error.what()) {
            throw FtpConnectionError(message, error.ReplyCode());
        }
        throw;
    } catch (const FtpProtocolError& error) {
        DropConnection();
        throw FtpConnectionError(
            WithoutPasswords(std::string("Ungültige Antwort des Servers: ") + error.what()));
    } catch (const std::system_error& error) {
        DropConnection();
        throw FtpConnectionError(std::string("Fehler der FTP-Verbindung: ") + error.what());
    }
}

void FtpClient::Impl::ConnectAndLogOn() {
    const bool viaProxy = settings_.proxy.type != FtpProxyType::None;
    const std::string& host = viaProxy ? settings_.proxy.host : settings_.host;
    const int port = viaProxy ? settings_.proxy.port : settings_.port;
    tls_ = MakeFtpTlsContext(settings_.tls, settings_.clientCertificate);
    control_ = std::make_unique<FtpControlConnection>(io_, *tls_, settings_.timeout, limits_);
    control_->Open(host, port);
    const FtpReply greeting = control_->ReadFinalReply(control_->NextDeadline());
    if (!IsPositiveCompletion(greeting.code)) {
        throw FtpConnectionError(
            "Der Server hat die Verbindung abgelehnt: " + WithoutPasswords(greeting.Text()),
            greeting.code);
    }
    if (settings_.tls) {
        StartTls(host, port);
    }
    LogOn();
    if (settings_.tls) {
        Expect("PBSZ 0");
        Expect("PROT P");
    }
    ReadFeatures();
    connected_ = true;
}

void FtpClient::Impl::StartTls(const std::string& host, int port) {
    Expect("AUTH TLS");
    SSL* ssl = control_->Socket().NativeTls();
    PrepareFtpTlsPeerCheck(ssl, host);
    control_->Handshake();
    CheckFtpServerCertificate(ssl, CertificateServerKey(host, port), trust_);
}

// A log-on part ends with its first 2xx reply; a 3xx asks for the part's next command.
void FtpClient::Impl::LogOn() {
    for (const FtpLogonPart& part : FtpLogonDialogue(settings_)) {
        for (std::size_t i = 0; i < part.commands.size(); ++i) {
            const std::string& command = part.commands[i];
            const FtpReply reply = control_->Execute(command);
            if (IsPositiveCompletion(reply.code) && !part.routing) {
                break;
            }
            const bool last = i + 1 == part.commands.size();
            const bool goesOn = IsPositiveIntermediate(reply.code) ||
                                (part.routing && IsPositiveCompletion(reply.code));
            if (!goesOn || (last && !part.routing)) {
                throw FtpError(
                    "Die Anmeldung ist fehlgeschlagen (" + FtpCommandForDisplay(command) +
                        "): " + WithoutPasswords(std::to_string(reply.code) + " " + reply.Text()),
                    reply.code);
            }
        }
    }
}

void FtpClient::Impl::ReadFeatures() {
    features_ = ParseFeatReply(control_->Execute("FEAT"));
    // Both are courtesies: a refusal changes nothing.
    if (features_.Has("CLNT")) {
        control_->Execute("CLNT Palindrex");
    }
    if (features_.Has("UTF8")) {
        control_->Execute("OPTS UTF8 ON");
    }
}

void FtpClient::Impl::DropConnection() {
    connected_ = false;
    binary_ = false;
    listAllRefused_ = false;
    features_ = FtpFeatures();
    control_.reset();
}

void FtpClient::Impl::Disconnect(bool notifyPeer) {
    if (depth_ > 0) {
        // Called from processMessages while a call waits: that call fails as soon as
        // processMessages returns and cleans up on its way out. No QUIT: the control
        // connection may be in the middle of a reply.
        io_.Cancel();
        connected_ = false;
        if (control_) {
            control_->Close();
        }
        return;
    }
    if (notifyPeer && Connected()) {
        try {
            Guarded([&] {
                control_->Send("QUIT");
                control_->ReadReply(FtpClock::now() + std::min(settings_.timeout, kQuitReplyWait));
            });
        } catch (const std::exception&) {
            // The connection goes anyway.
        }
    }
    DropConnection();
    io_.RunReady();
}

bool FtpClient::Impl::Connected() const {
    return connected_ && control_ && control_->IsOpen();
}

void FtpClient::Impl::Abort() {
    if (depth_ > 0) {
        io_.Cancel();
        return;
    }
    if (!Connected()) {
        return;
    }
    try {
        Guarded([&] { control_->Execute("ABOR"); });
    } catch (const std::exception&) {
        // Never throws: a failed ABOR only means there was nothing left to abort.
    }
}

void FtpClient::Impl::RequireConnected() const {
    if (!Connected()) {
        throw FtpConnectionError("Keine Verbindung zum FTP-Server.");
    }
}

FtpReply FtpClient::Impl::Expect(const std::string& command) {
    FtpReply reply = control_->Execute(command);
    if (!IsPositiveCompletion(reply.code)) {
        throw Refused(command, reply);
    }
    return reply;
}

FtpError FtpClient::Impl::Refused(const std::string& command, const FtpReply& reply) const {
    return FtpError(
        WithoutPasswords("Der Server hat " + FtpCommandForDisplay(command) +
                         " abgelehnt: " + std::to_string(reply.code) + " " + reply.Text()),
        reply.code);
}

std::string FtpClient::Impl::WithoutPasswords(std::string text) const {
    ReplaceAll(text, settings_.password);
    ReplaceAll(text, settings_.proxy.password);
    return text;
}

void FtpClient::Impl::SwitchToBinary(bool required) {
    if (binary_) {
        return;
    }
    const FtpReply reply = control_->Execute("TYPE I");
    binary_ = IsPositiveCompletion(reply.code);
    if (!binary_ && required) {
        throw Refused("TYPE I", reply);
    }
}

std::int64_t FtpClient::Impl::Size(const std::string& path) {
    SwitchToBinary(false);
    const FtpReply reply = control_->Execute("SIZE " + path);
    if (reply.code != 213 || reply.lines.empty()) {
        return -1;
    }
    const std::string& text = reply.lines.front();
    const auto begin = text.find_first_not_of(' ');
    std::int64_t size = -1;
    if (begin == std::string::npos) {
        return -1;
    }
    const auto [end, error] = std::from_chars(text.data() + begin, text.data() + text.size(), size);
    if (error != std::errc() || size < 0) {
        return -1;
    }
    return size;
}

// ---- the public interface ----

FtpClient::FtpClient(CertificateTrust& trust, FtpClientCallbacks callbacks)
    : impl_(std::make_unique<Impl>(trust, std::move(callbacks))) {}

FtpClient::~FtpClient() {
    impl_->DropConnection();
    impl_->io_.RunReady();
}

void FtpClient::Configure(const FtpClientSettings& settings) {
    if (impl_->depth_ > 0 || impl_->Connected()) {
        throw FtpError("Die Verbindungseinstellungen können nur ohne Verbindung geändert werden.");
    }
    impl_->settings_ = settings;
}

const FtpClientSettings& FtpClient::Settings() const {
    return impl_->settings_;
}

void FtpClient::ForgetPassword() {
    WipeSecret(impl_->settings_.password);
}

void FtpClient::SetLimits(const FtpLimits& limits) {
    impl_->limits_ = limits;
}

void FtpClient::Connect() {
    if (impl_->depth_ == 0 && impl_->Connected()) {
        impl_->Disconnect(true);
    }
    impl_->Guarded([&] {
        try {
            impl_->DropConnection();
            impl_->ConnectAndLogOn();
        } catch (const FtpError&) {
            impl_->DropConnection();  // a refused log-on leaves no half-open session
            throw;
        }
    });
}

bool FtpClient::Connected() const {
    return impl_->Connected();
}

void FtpClient::Disconnect(bool notifyPeer) {
    impl_->Disconnect(notifyPeer);
}

void FtpClient::ChangeDir(const std::string& path) {
    impl_->Guarded([&] {
        impl_->RequireConnected();
        impl_->Expect("CWD " + path);
    });
}

DirectoryListing FtpClient::List() {
    return impl_->Guarded([&] {
        impl_->RequireConnected();
        return impl_->List();
    });
}

DateTime FtpClient::FileDate(const std::string& path) {
    return impl_->Guarded([&] {
        impl_->RequireConnected();
        return impl_->FileDate(path);
    });
}

std::vector<DateTime> FtpClient::FileDates(const std::vector<std::string>& paths) {
    return impl_->Guarded([&] {
        impl_->RequireConnected();
        return impl_->FileDates(paths);
    });
}

std::int64_t FtpClient::Size(const std::string& path) {
    return impl_->Guarded([&] {
        impl_->RequireConnected();
        return impl_->Size(path);
    });
}

void FtpClient::Put(const std::filesystem::path& localFile, const std::string& remotePath) {
    impl_->Guarded([&] {
        impl_->RequireConnected();
        impl_->Put(localFile, remotePath);
    });
}

void FtpClient::Get(const std::string& remotePath, const std::filesystem::path& localFile) {
    impl_->Guarded([&] {
        impl_->RequireConnected();
        impl_->Get(remotePath, localFile);
    });
}

void FtpClient::Delete(const std::string& path) {
    impl_->Guarded([&] {
        impl_->RequireConnected();
        impl_->Expect("DELE " + path);
    });
}

void FtpClient::Rename(const std::string& from, const std::string& to) {
    impl_->Guarded([&] {
        impl_->RequireConnected();
        impl_->Rename(from, to);
    });
}

void FtpClient::MakeDir(const std::string& path) {
    impl_->Guarded([&] {
        impl_->RequireConnected();
        impl_->Expect("MKD " + path);
    });
}

void FtpClient::RemoveDir(const std::string& path) {
    impl_->Guarded([&] {
        impl_->RequireConnected();
        impl_->Expect("RMD " + path);
    });
}

void FtpClient::SetModTime(const std::string& path, DateTime local) {
    impl_->Guarded([&] {
        impl_->RequireConnected();
        impl_->SetModTime(path, local);
    });
}

void FtpClient::Noop() {
    impl_->Guarded([&] {
        impl_->RequireConnected();
        impl_->Expect("NOOP");
    });
}

void FtpClient::Abort() {
    impl_->Abort();
}

void FtpClient::SendOneCommandAtATime(bool oneAtATime) {
    impl_->oneAtATime_ = oneAtATime;
    impl_->closedAfterBatch_ = 0;
}

bool FtpClient::SendsOneCommandAtATime() const {
    return impl_->oneAtATime_;
}

}  // namespace quillav
