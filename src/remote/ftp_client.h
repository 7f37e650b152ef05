#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/date_time.h"
#include "remote/ftp_errors.h"
#include "remote/ftp_limits.h"
#include "remote/ftp_listing.h"

namespace quillav {

class CertificateTrust;

// The log-on dialogues through an FTP proxy, numbered as stored in "ProxyType".
enum class FtpProxyType : int {
    None = 0,
    UserSite = 1,
    Site = 2,
    Open = 3,
    UserPass = 4,
    Transparent = 5,
    UserHostFireWallId = 6,
    NovellBorder = 7,
};

struct FtpProxySettings {
    FtpProxyType type = FtpProxyType::None;
    std::string host;
    int port = 21;
    std::string user;
    std::string password;
};

// Everything the next connect uses. Changed only while disconnected.
struct FtpClientSettings {
    std::string host;
    int port = 21;
    std::string user;
    std::string password;
    bool passive = true;
    bool tls = false;  // explicit TLS (AUTH TLS) with a protected data channel
    // The stored method index; every index negotiates TLS 1.2 or newer.
    int tlsMethod = 1;
    std::filesystem::path clientCertificate;  // used only when the file exists
    std::chrono::milliseconds timeout{10000};
    FtpProxySettings proxy;
};

// Callbacks into the run: letting window messages through during every wait (at most 50 ms
// apart), and transfer progress.
struct FtpClientCallbacks {
    std::function<void()> processMessages;
    std::function<void()> workBegin;                    // a transfer starts
    std::function<void(std::int64_t bytesMoved)> work;  // bytes moved so far in it
    // The server lost commands sent together: from now on it gets one at a time.
    std::function<void()> oneCommandAtATime;
};

// Whether a remote path (or any other argument) can go into a command: not with a CR, LF or
// NUL, which would end the command early or smuggle a second one in.
bool FtpCanSend(std::string_view argument);

// The program's own FTP client: RFC 959 with explicit TLS (RFC 4217), MLSD/MDTM/SIZE/MFMT
// (RFC 3659), EPSV (RFC 2428), passive and active mode, through an optional FTP proxy.
// Every blocking wait is cut into slices of at most 50 ms that call processMessages; a call
// of Abort() or Disconnect() made from there makes the blocked call fail at once with
// FtpConnectionError. Remote paths are absolute with "/" separators.
//
// Commands that need no answer of each other go out together (FileDates, Rename, the MDTM form
// of SetModTime), which saves round trips. A server that loses such commands or closes the
// connection over them is noticed: the call connects anew, sends its commands one at a time
// and gives the same result, and from then on (across reconnects) every command goes alone.
// A connection closed over them counts only when it closes again over the same commands on a
// new connection, since a connection may close for other reasons.
class FtpClient {
  public:
    FtpClient(CertificateTrust& trust, FtpClientCallbacks callbacks);
    ~FtpClient();
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    // Throws FtpError while connected: settings cannot change under a live connection.
    void Configure(const FtpClientSettings& settings);
    const FtpClientSettings& Settings() const;
    // Wipes the password of the settings (the task's; the proxy's belongs to the program).
    void ForgetPassword();
    // What the client takes from a server (the defaults unless a test wants smaller ones);
    // those of replies take effect with the next connect.
    void SetLimits(const FtpLimits& limits);

    // Connects, secures the connection when asked, logs in and reads the server's features.
    void Connect();
    bool Connected() const;
    // Sends QUIT when notifyPeer (errors ignored), closes everything and forgets any unread
    // reply, so that nothing stale reaches the next connection. Never throws.
    void Disconnect(bool notifyPeer = true);

    void ChangeDir(const std::string& path);
    // The current folder's entries (MLSD where the server offers it, else LIST).
    DirectoryListing List();
    // Local modification time when the server answers 213, else 0; throws only when the
    // connection fails.
    DateTime FileDate(const std::string& path);
    // FileDate of each path, asked for all at once; 0 for a path FtpCanSend refuses, which
    // costs the others nothing.
    std::vector<DateTime> FileDates(const std::vector<std::string>& paths);
    // Size in bytes when the server answers 213, else -1; throws only when the connection fails.
    std::int64_t Size(const std::string& path);
    void Put(const std::filesystem::path& localFile, const std::string& remotePath);
    void Get(const std::string& remotePath, const std::filesystem::path& localFile);
    void Delete(const std::string& path);
    void Rename(const std::string& from, const std::string& to);
    void MakeDir(const std::string& path);
    void RemoveDir(const std::string& path);
    // Gives a remote file a modification time (local time); throws unless the server
    // answers 200, 213 or 253.
    void SetModTime(const std::string& path, DateTime local);
    void Noop();
    // Asks the server to abort the transfer in progress and makes the blocked call fail.
    // Never throws.
    void Abort();

    // One command at a time from now on (true), or commands together again where possible.
    void SendOneCommandAtATime(bool oneAtATime);
    bool SendsOneCommandAtATime() const;

  private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace quillav
