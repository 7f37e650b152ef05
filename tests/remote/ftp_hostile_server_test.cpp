// The client and the scan against the scripted server playing hostile or broken: replies that
// keep saying "wait", listings and replies without end, folders without bottom, times beyond
// the calendar. Each must end in an error for that one command or folder (or an unknown time),
// never in a hang, a crash or a full memory.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "remote/ftp_client.h"
#include "remote/tree_scanner.h"
#include "support/ftp_session_rig.h"
#include "support/scoped_env.h"
#include "support/scripted_ftp_server.h"
#include "support/temp_dir.h"

namespace quillav::test {
namespace {

using Lines = std::vector<std::string>;
using std::chrono::milliseconds;

constexpr milliseconds kTimeout{1500};

FtpClientSettings SettingsFor(const ScriptedServer& server, milliseconds timeout) {
    FtpClientSettings settings;
    settings.host = "127.0.0.1";
    settings.port = server.Port();
    settings.user = "anna";
    settings.password = "pw-anna";
    settings.timeout = timeout;
    return settings;
}

class HostileServer : public ::testing::Test {
  protected:
    ScriptedServer& Start(const Lines& flags, milliseconds timeout = kTimeout) {
        server_.emplace(QUILLAV_SCRIPTED_FTP_SERVER, flags);
        client_.Configure(SettingsFor(*server_, timeout));
        return *server_;
    }

    // The message of the FtpConnectionError the call throws ("" when it throws none).
    template <class Call>
    std::string ConnectionFailure(Call call) {
        try {
            call();
        } catch (const FtpConnectionError& error) {
            EXPECT_FALSE(client_.Connected());
            return error.what();
        }
        ADD_FAILURE() << "no connection error";
        return "";
    }

    FtpSessionRig rig_;
    FtpClient client_{rig_.trust, {}};
    std::optional<ScriptedServer> server_;
};

// 120 before the greeting and 150 before MDTM's reply, each every 0.4 s for 3.2 s: the
// time-out (1.5 s) holds for the whole command, not for each reply.
TEST_F(HostileServer, PreliminaryRepliesDoNotPutTheTimeOutOff) {
    Start({"--greeting-stall", "8", "--stall-interval", "0.4"});
    EXPECT_NE(ConnectionFailure([&] { client_.Connect(); }).find("Zeitüberschreitung"),
              std::string::npos);

    Start({"--mdtm-stall", "8", "--stall-interval", "0.4"});
    client_.Connect();
    EXPECT_NE(ConnectionFailure([&] { client_.FileDate("/f.txt"); }).find("Zeitüberschreitung"),
              std::string::npos);
}

// Times asked together from a server that takes 1.2 s for each MDTM: the pause sends the PWD
// probe, which an honest server answers after the others. Nothing is lost, the connection
// stays, and the client goes on sending commands together.
TEST_F(HostileServer, ASlowServerIsNotTakenForOneThatLosesCommands) {
    ScriptedServer& server = Start({"--mdtm-stall", "3", "--stall-interval", "0.4"});
    client_.Connect();
    const DateTime time = client_.FileDate("/f.txt");
    EXPECT_GT(time, 0);
    EXPECT_EQ(client_.FileDates({"/a", "/b", "/c"}), (std::vector<DateTime>{time, time, time}));
    EXPECT_FALSE(client_.SendsOneCommandAtATime());
    EXPECT_EQ(client_.FileDates({"/d", "/e"}), (std::vector<DateTime>{time, time}));
    client_.Disconnect();
    const Lines recorded = server.Recorded();
    EXPECT_EQ(std::count(recorded.begin(), recorded.end(), "USER anna"), 1);
    ASSERT_GE(recorded.size(), 8u);
    EXPECT_EQ(Lines(recorded.end() - 8, recorded.end()),
              (Lines{"MDTM /a", "MDTM /b", "MDTM /c", "PWD", "MDTM /d", "MDTM /e", "PWD", "QUIT"}))
        << "each batch once, with its probe";
}

// A listing that trickles in over twice the time-out, each piece well within it, is a
// transfer like any other: its time-out is the data connection's idle time.
TEST_F(HostileServer, SlowListingIsNotCutByTheCommandTimeOut) {
    Start({"--slow-listing", "10", "--stall-interval", "0.3"});
    client_.Connect();
    std::map<std::string, ListingItemType> items;
    for (const auto& item : client_.List().items) {
        items[item.fileName] = item.itemType;
    }
    EXPECT_EQ(items, (std::map<std::string, ListingItemType>{{".hidden", ListingItemType::File},
                                                             {"sub", ListingItemType::Directory}}));
    EXPECT_TRUE(client_.Connected());
}

// The server moves a byte every 0.25 s, so the time-out (1 s) never fires. A download or a
// listing that brings fewer than 1 KiB within six time-outs ends like a stalled transfer; an
// upload needs no window, as each of its chunks must go within one time-out.
TEST_F(HostileServer, TricklingTransfersEndLikeStalledOnes) {
    const TempDir dir;
    const auto upload = dir / "up.bin";
    std::ofstream(upload, std::ios::binary) << std::string(8 * 1024 * 1024, 'u');
    struct Case {
        const char* what;
        std::function<void(FtpClient&)> call;
        const char* expected;
    };
    const char* tooSlow =
        "Zeitüberschreitung der FTP-Verbindung (Empfang: weniger als 1024 Bytes in 6 Sekunden).";
    const Case cases[] = {
        {"RETR", [&](FtpClient& c) { c.Get("/f.bin", dir / "f.bin"); }, tooSlow},
        {"LIST", [](FtpClient& c) { c.List(); }, tooSlow},
        {"STOR", [&](FtpClient& c) { c.Put(upload, "/up.bin"); },
         "Zeitüberschreitung der FTP-Verbindung (Senden)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Start({"--trickle", "1", "--stall-interval", "0.25", "--file-size", "100", "--tree",
               R"({"/": ["a.txt"]})"},
              milliseconds(1000));
        client_.Connect();
        EXPECT_EQ(ConnectionFailure([&] { c.call(client_); }), c.expected);
        client_.Disconnect();
    }
}

// 128 bytes every 0.3 s are less than 1 KiB within any one time-out (1 s) but more than 2 KiB
// within each window of six: the download goes through.
TEST_F(HostileServer, SlowTransferAboveTheMinimumRateIsNotCut) {
    const TempDir dir;
    Start({"--trickle", "128", "--stall-interval", "0.3", "--file-size", "3840"},
          milliseconds(1000));
    client_.Connect();
    client_.Get("/f.bin", dir / "f.bin");
    EXPECT_EQ(std::filesystem::file_size(dir / "f.bin"), 3840u);
    EXPECT_TRUE(client_.Connected());
}

// Beyond a limit the command fails like a broken reply and the connection is dropped; the
// limits of listings are small here so that the server need not send 256 MiB.
TEST_F(HostileServer, ListingsAndRepliesBeyondTheirLimitsFail) {
    struct Case {
        const char* what;
        Lines flags;
        FtpLimits limits;
        bool list;  // else NOOP
    };
    const Case cases[] = {
        {"listing bytes", {"--tree", R"({"/": 300000})"}, {.listingBytes = 64 * 1024}, true},
        {"listing lines", {"--tree", R"({"/": 20000})"}, {.listingLines = 100}, true},
        // 40 lines of 60,000 bytes, each below the line limit, 2.4 MB in all
        {"multi-line reply", {"--long-reply", "40"}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Start(c.flags);
        client_.SetLimits(c.limits);
        client_.Connect();
        const std::string message = ConnectionFailure([&] {
            if (c.list) {
                client_.List();
            } else {
                client_.Noop();
            }
        });
        EXPECT_NE(message.find("Ungültige Antwort des Servers"), std::string::npos) << message;
    }
}

// A listing line has the limit of a reply line, 64 KiB, checked as it arrives: a line of a few
// MB fails the listing like any listing beyond a limit, long before the listing's own limit
// (256 MiB); a line of exactly 64 KiB is read.
TEST_F(HostileServer, ListingLineBeyondTheLineLimitFails) {
    const std::size_t limit = FtpLimits{}.replyLineBytes;
    Start({"--long-line", std::to_string(limit)});
    client_.Connect();
    const DirectoryListing listing = client_.List();
    EXPECT_EQ(listing.items.size(), 2u);
    ASSERT_EQ(listing.unparsedLines.size(), 1u);
    EXPECT_EQ(listing.unparsedLines[0].size(), limit);
    client_.Disconnect();

    Start({"--long-line", "4000000"});
    client_.Connect();
    const std::string message = ConnectionFailure([&] { client_.List(); });
    EXPECT_NE(message.find("Ungültige Antwort des Servers"), std::string::npos) << message;
    EXPECT_NE(message.find("line longer than 65536 bytes"), std::string::npos) << message;
}

// One MLSD entry and MDTM with 9999-12-31 23:59:59 UTC, the year 10000 in Berlin: that
// file's time is unknown, the rest of the listing and the connection are unharmed.
TEST_F(HostileServer, TimesBeyondTheCalendarAreUnknownTimes) {
    ScopedEnv zone("TZ", "Europe/Berlin");
    Start({"--mlsd", "--mdtm", "99991231235959", "--tree",
           R"({"/": [{"name": "far.txt", "modify": "99991231235959"}, "near.txt"]})"});
    client_.Connect();
    const DirectoryListing listing = client_.List();
    EXPECT_TRUE(listing.unparsedLines.empty());
    std::map<std::string, std::optional<DateTime>> times;
    for (const auto& item : listing.items) {
        times[item.fileName] = item.modified;
    }
    EXPECT_EQ(times, (std::map<std::string, std::optional<DateTime>>{
                         {"far.txt", std::nullopt},
                         {"near.txt", EncodeDateTime({2020, 1, 2}, {4, 4, 5})}}));
    EXPECT_EQ(client_.FileDate("/far.txt"), 0);
    EXPECT_TRUE(client_.Connected());
}

class HostileScan : public HostileServer {
  protected:
    void Scan(const Lines& flags) {
        Start(flags);
        rig_.UseServer({"scripted", server_->Port(), "anna", "pw-anna", {}, {}});
        ScanContext context{rig_.state, rig_.view, rig_.session};
        complete_ = ScanRemoteFolder("/", true, files_, &folders_, errors_,
                                     PreparePathFilterLists({"*.*"}, {}), context);
    }

    bool complete_ = false;
    std::vector<std::string> files_;
    RemotePathSet folders_;
    RemotePathSet errors_;
};

std::string Unreadable(const std::string& folder) {
    return "Fehler:            Ordnerinhalt von \"" + folder + "\" konnte nicht gelesen werden";
}

// The oversized listing costs that folder (reported, kept from harm through the error list)
// and the connection; the scan connects again and goes on with the next folder.
TEST_F(HostileScan, FolderWithAnOversizedListingIsUnreadableAndTheScanGoesOn) {
    rig_.session.Client().SetLimits({.listingBytes = 64 * 1024});
    Scan({"--sessions", "2", "--tree",
          R"({"/": ["big/", "next/", "a.txt"], "/big/": 300000, "/next/": ["b.txt"]})"});
    EXPECT_TRUE(complete_);
    EXPECT_EQ(files_, (Lines{"/a.txt", "/next/b.txt"}));
    EXPECT_EQ(errors_, (RemotePathSet{"/big/"}));
    EXPECT_EQ(rig_.state.LogMessages, (Lines{Unreadable("/big/")}));
}

// Every folder holds a subfolder, 300 levels deep: the scan reads 256 levels below its start
// and reports the first folder below them like an unreadable one.
TEST_F(HostileScan, ScanStopsAtItsDepthLimit) {
    Scan({"--deep", "300"});
    std::string deepest = "/";
    Lines expectedFiles;
    for (int level = 0; level <= kMaxScanDepth; ++level) {
        expectedFiles.push_back(deepest + "f.txt");
        deepest += "sub/";
    }
    EXPECT_TRUE(complete_);
    EXPECT_EQ(files_, expectedFiles);
    EXPECT_EQ(errors_, (RemotePathSet{deepest}));
    EXPECT_EQ(rig_.state.LogMessages, (Lines{Unreadable(deepest)}));
}

}  // namespace
}  // namespace quillav::test
