// The remote tree scan against real servers.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "remote/path_sets.h"
#include "remote/tree_scanner.h"
#include "support/file_tree.h"
#include "support/ftp_session_rig.h"
#include "support/ftp_test_server.h"
#include "support/vsftpd_trace.h"

namespace quillav::test {
namespace {

namespace fs = std::filesystem;
using Paths = std::vector<std::string>;

// Parameter is the server name. Each test scans its own folder below that server's data directory
// through the rig's FTP session.
class RemoteScan : public testing::TestWithParam<const char*> {
  protected:
    // The test name comes with a "/server" suffix, which is cut at the slash. Removing and then
    // recreating the folder gives every test an empty start, even after an earlier run left files
    // behind.
    void SetUp() override {
        const auto server = FtpTestServerFromEnv(GetParam());
        ASSERT_TRUE(server) << "run this suite through ctest, whose fixture starts the server";
        server_ = *server;
        const std::string name =
            std::string("scan-") + testing::UnitTest::GetInstance()->current_test_info()->name();
        folderName_ = name.substr(0, name.find('/'));
        local_ = server_.data / folderName_;
        fs::remove_all(local_);
        fs::create_directories(local_);
        rig_.UseServer(server_);
    }

    // Owner permissions are restored first so remove_all can delete folders a test locked. The
    // error_code overloads keep cleanup from throwing.
    void TearDown() override {
        if (!local_.empty()) {
            std::error_code ignored;
            for (auto it = fs::recursive_directory_iterator(local_, ignored);
                 it != fs::recursive_directory_iterator(); it.increment(ignored)) {
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
            }
            fs::remove_all(local_, ignored);
        }
        rig_.session.DropConnection();
    }

    bool IsVsftpd() const { return server_.name == "vsftpd"; }
    // Remote path of the test folder with a trailing slash; Below strips exactly this prefix.
    std::string Root() const { return "/" + folderName_ + "/"; }

    // Passing withFolders false hands the scanner a null folder set, so no folders are collected.
    bool Scan(bool recursive, const Paths& includes = {"*.*"}, const Paths& excludes = {},
              bool withFolders = true) {
        return ScanRemoteFolder(Root(), recursive, files_, withFolders ? &folders_ : nullptr,
                                errors_, PreparePathFilterLists(includes, excludes), context_);
    }

    Paths Below(const Paths& paths) const {
        Paths tails;
        for (const std::string& path : paths) {
            tails.push_back(path.substr(Root().size()));
        }
        return tails;
    }
    Paths Below(const RemotePathSet& set) const { return Below(Paths(set.begin(), set.end())); }

    // The exact log line the scanner writes for a folder it could not read.
    std::string ErrorLine(const std::string& tail) const {
        return "Fehler:            Ordnerinhalt von \"" + Root() + tail +
               "\" konnte nicht gelesen werden";
    }

    FtpTestServer server_;
    std::string folderName_;
    fs::path local_;
    FtpSessionRig rig_;
    std::vector<std::string> files_;
    RemotePathSet folders_;
    RemotePathSet errors_;
    // Declared after rig_ because members are built in declaration order, and the context refers
    // to rig_'s parts.
    ScanContext context_{rig_.state, rig_.view, rig_.session};
};

// Files come back in folded order, so A.txt sorts before b.txt. Subfolders are not entered, so
// only the root's scanning label appears.
TEST_P(RemoteScan, WithoutRecursionTakesOnlyTheFolderOwnFilesInFoldedOrder) {
    MakeTree(local_, {"b.txt", "A.txt", "c.txt", "sub/x.txt", "empty/"});
    EXPECT_TRUE(Scan(false));
    EXPECT_EQ(Below(files_), (Paths{"A.txt", "b.txt", "c.txt"}));
    EXPECT_TRUE(folders_.empty());
    EXPECT_TRUE(errors_.empty());
    EXPECT_EQ(rig_.view.actualTexts, Paths{"Ordner \"" + Root() + "\" wird gescannt..."});
}

// Each folder's files precede its subfolders' files. The folder set sorts by byte, so Beta/ comes
// before alpha/.
TEST_P(RemoteScan, RecursiveScanTakesEachFolderFilesBeforeItsSubfolders) {
    MakeTree(local_, {"a.txt", "Beta/y.txt", "Beta/inner/i.txt", "alpha/x.txt", "empty/"});
    EXPECT_TRUE(Scan(true));
    EXPECT_EQ(Below(files_), (Paths{"a.txt", "alpha/x.txt", "Beta/y.txt", "Beta/inner/i.txt"}));
    EXPECT_EQ(Below(folders_), (Paths{"Beta/", "Beta/inner/", "alpha/", "empty/"}));
    EXPECT_TRUE(errors_.empty());
    EXPECT_TRUE(rig_.state.LogMessages.empty());
}

// Folders are recorded even when none of their entries pass the filter. The second scan checks
// that a null folder set still yields the files.
TEST_P(RemoteScan, AFolderWhoseEntriesAreAllFilteredOutIsStillKnown) {
    MakeTree(local_, {"a.txt", "logs/x.log", "logs/old/y.log"});
    EXPECT_TRUE(Scan(true, {"*.txt"}));
    EXPECT_EQ(Below(files_), Paths{"a.txt"});
    EXPECT_EQ(Below(folders_), (Paths{"logs/", "logs/old/"}));

    files_.clear();
    EXPECT_TRUE(Scan(true, {"*.txt"}, {}, false));  // no folders list wanted
    EXPECT_EQ(Below(files_), Paths{"a.txt"});
}

TEST_P(RemoteScan, SymbolicLinksAreFiles) {
    MakeTree(local_, {"target.txt", "inner/i.txt"});
    fs::create_symlink("target.txt", local_ / "link.txt");
    Paths expected;
    if (IsVsftpd()) {
        // pyftpdlib's MLSD follows links and shows a link to a folder as a folder
        fs::create_directory_symlink("inner", local_ / "linkdir");
        expected = {"link.txt", "linkdir", "target.txt", "inner/i.txt"};
    } else {
        expected = {"link.txt", "target.txt", "inner/i.txt"};
    }
    EXPECT_TRUE(Scan(true));
    EXPECT_EQ(Below(files_), expected);
    EXPECT_EQ(Below(folders_), Paths{"inner/"});
}

// The locked folder lands in errors_ and the log, and ErrorsOccured is set. Scan still returns
// true and its siblings are still read.
TEST_P(RemoteScan, ASubfolderTheServerRefusesIsReportedAndItsSiblingsStillScanned) {
    MakeTree(local_, {"a/1.txt", "locked/2.txt", "z/3.txt"});
    fs::permissions(local_ / "locked", fs::perms::none);  // the server's user cannot enter
    EXPECT_TRUE(Scan(true));
    EXPECT_EQ(Below(files_), (Paths{"a/1.txt", "z/3.txt"}));
    EXPECT_EQ(Below(errors_), Paths{"locked/"});
    EXPECT_EQ(rig_.state.LogMessages, Paths{ErrorLine("locked/")});
    EXPECT_TRUE(rig_.state.ErrorsOccured);
}

// The scan updates LastNoop to the current tick. On vsftpd the session trace must show exactly one
// NOOP after the first LIST.
TEST_P(RemoteScan, TheFirstListingKeepsTheConnectionAlive) {
    MakeTree(local_, {"a.txt", "b.txt"});
    ASSERT_EQ(rig_.state.LastNoop, 0u);
    EXPECT_TRUE(Scan(false));
    EXPECT_EQ(rig_.state.LastNoop, rig_.clock.TickCount());
    if (IsVsftpd()) {
        const Paths commands = VsftpdSessionCommands(server_, Root());
        const auto list = std::find_if(commands.begin(), commands.end(), [](const auto& command) {
            return command.rfind("LIST", 0) == 0;
        });
        ASSERT_NE(list, commands.end());
        EXPECT_EQ(std::count(list, commands.end(), "NOOP"), 1);  // after the listing, once
    }
}

// The view hook sets the cancel flag once b/'s label is shown. Scan then returns false, keeps only
// a/'s file, and logs no error.
TEST_P(RemoteScan, ACancelInASubfolderEndsTheScanWithoutReport) {
    MakeTree(local_, {"a/1.txt", "b/2.txt", "c/3.txt"});
    const std::string cancelAt = "Ordner \"" + Root() + "b/\" wird gescannt...";
    rig_.view.onProcessMessages = [&] {
        if (!rig_.view.actualTexts.empty() && rig_.view.actualTexts.back() == cancelAt) {
            rig_.state.ExecutionCancelled = true;
        }
    };
    EXPECT_FALSE(Scan(true));
    EXPECT_EQ(Below(files_), Paths{"a/1.txt"});
    EXPECT_EQ(rig_.view.actualTexts.back(), cancelAt);
    EXPECT_TRUE(errors_.empty());
    EXPECT_TRUE(rig_.state.LogMessages.empty());
    EXPECT_FALSE(rig_.state.ErrorsOccured);
}

// A top folder that does not exist makes Scan return false, with nothing collected and nothing
// logged.
TEST_P(RemoteScan, AMissingTopFolderFailsWithoutReport) {
    fs::remove_all(local_);
    EXPECT_FALSE(Scan(true));
    EXPECT_TRUE(files_.empty());
    EXPECT_TRUE(folders_.empty());
    EXPECT_TRUE(rig_.state.LogMessages.empty());
}

TEST_P(RemoteScan, AListingWithUnreadableLinesCountsAsUnread) {
    // A newline in a name splits its listing line in two; the second half reads as nothing.
    MakeTree(local_, {"ok/1.txt", "odd/fine.txt", "odd/bad\nname"});
    EXPECT_TRUE(Scan(true));
    EXPECT_EQ(Below(errors_), Paths{"odd/"});
    EXPECT_EQ(rig_.state.LogMessages, Paths{ErrorLine("odd/")});
    // what could be read is still taken
    EXPECT_TRUE(std::count(files_.begin(), files_.end(), Root() + "odd/fine.txt"));
    EXPECT_TRUE(std::count(files_.begin(), files_.end(), Root() + "ok/1.txt"));
}

// Names each instantiation after its server.
INSTANTIATE_TEST_SUITE_P(Servers, RemoteScan, testing::Values("vsftpd", "pyftpdlib"),
                         [](const auto& paramInfo) { return std::string(paramInfo.param); });

}  // namespace
}  // namespace quillav::test
