/*
 * Tests the two path-set orders and the local folder scan that fills them. LocalPathSet sorts by
 * folded ASCII case but keeps names that differ only in case as separate entries, while
 * RemotePathSet sorts by raw byte. LocalScan builds a real tree in a temporary directory and runs
 * ScanLocalFolder with the rig's state, view and session. Through these it checks labels, filters,
 * symbolic links, cancelling, unreadable folders and the depth limit.
 */
#include "remote/tree_scanner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "remote/path_sets.h"
#include "support/file_tree.h"
#include "support/ftp_session_rig.h"
#include "support/temp_dir.h"

namespace quillav::test {
namespace {

namespace fs = std::filesystem;
using Paths = std::vector<std::string>;

// Duplicate names collapse into one entry, but case variants stay apart and lookup is exact, so
// /r/A.TXT is absent.
TEST(PathSets, LocalPathsSortWithoutCaseButKeepEveryName) {
    const LocalPathSet local = {"/r/b", "/r/a.txt", "/r/B", "/r/A.txt", "/r/a.txt"};
    EXPECT_EQ(Paths(local.begin(), local.end()), (Paths{"/r/A.txt", "/r/a.txt", "/r/B", "/r/b"}));
    EXPECT_TRUE(local.contains("/r/A.txt"));
    EXPECT_FALSE(local.contains("/r/A.TXT"));
}

// Uppercase bytes sort before lowercase ones and bytes above ASCII come last; the duplicate /r/a
// is kept once.
TEST(PathSets, RemotePathsSortByByteAndCaseCounts) {
    const RemotePathSet remote = {"/r/b", "/r/a", "/r/B", "/r/\xc3\xa4", "/r/a"};
    EXPECT_EQ(Paths(remote.begin(), remote.end()), (Paths{"/r/B", "/r/a", "/r/b", "/r/\xc3\xa4"}));
}

// Compares only by sign; a prefix sorts before a longer name that extends it.
TEST(PathSets, FoldedOrderPutsAsciiLettersTogether) {
    EXPECT_GT(CompareFolded("Beta", "alpha"), 0);
    EXPECT_EQ(CompareFolded("README", "readme"), 0);
    EXPECT_LT(CompareFolded("read", "readme"), 0);
    EXPECT_LT(CompareFolded("z", "\xc3\xa4"), 0);  // bytes above ASCII after all letters
}

class LocalScan : public testing::Test {
  protected:
    // Temporary tree path with a trailing slash, the form every collected path starts with.
    std::string Root() const { return tree_.Path().string() + "/"; }

    void Scan(bool recursive, const Paths& includes = {"*.*"}, const Paths& excludes = {}) {
        ScanLocalFolder(Root(), PreparePathFilterLists(includes, excludes), recursive, files_,
                        folders_, context_);
    }

    // The entries below the root, in the set's order.
    Paths Below(const LocalPathSet& set) const {
        Paths tails;
        for (const std::string& path : set) {
            tails.push_back(path.substr(Root().size()));
        }
        return tails;
    }

    std::string Label(const std::string& tail) const {
        return "Ordner \"" + Root() + tail + "\" wird gescannt...";
    }

    FtpSessionRig rig_;
    TempDir tree_;
    LocalPathSet files_;
    LocalPathSet folders_;
    // Declared after rig_ so it is built from an already constructed rig.
    ScanContext context_{rig_.state, rig_.view, rig_.session};
};

// Hidden files and files without an extension are listed. Without recursion only the root's label
// appears, and the scan refreshes LastNoop.
TEST_F(LocalScan, WithoutRecursionListsTheFolderOwnFilesHiddenOnesToo) {
    MakeTree(tree_.Path(), {"a.txt", ".hidden", "noext", "sub/b.txt", "empty/"});
    Scan(false);
    EXPECT_EQ(Below(files_), (Paths{".hidden", "a.txt", "noext"}));
    EXPECT_TRUE(folders_.empty());
    EXPECT_EQ(rig_.view.actualTexts, Paths{Label("")});
    EXPECT_EQ(rig_.state.LastNoop, rig_.clock.TickCount());  // kept alive while scanning
}

// One label per folder, the root and empty ones included. The labels are compared as a set because
// their order is not pinned.
TEST_F(LocalScan, RecursiveScanListsTheWholeTree) {
    MakeTree(tree_.Path(), {"a.txt", "sub/b.txt", "sub/deeper/c.txt", "sub/.cache/d", "empty/"});
    Scan(true);
    EXPECT_EQ(Below(files_), (Paths{"a.txt", "sub/.cache/d", "sub/b.txt", "sub/deeper/c.txt"}));
    EXPECT_EQ(Below(folders_), (Paths{"empty/", "sub/", "sub/.cache/", "sub/deeper/"}));
    LocalPathSet labels(rig_.view.actualTexts.begin(), rig_.view.actualTexts.end());
    EXPECT_EQ(rig_.view.actualTexts.size(), 5u);
    EXPECT_EQ(labels, (LocalPathSet{Label(""), Label("empty/"), Label("sub/"), Label("sub/.cache/"),
                                    Label("sub/deeper/")}));
}

TEST_F(LocalScan, FiltersDecideWhatIsListedAndWhereTheScanDescends) {
    MakeTree(tree_.Path(),
             {"a.txt", "a.bak", "skip/x.txt", "skip/inner/y.txt", "keep/y.bak", "keep/z.txt"});
    Scan(true, {"*.*"}, {"*.bak", R"(\skip\*)"});
    EXPECT_EQ(Below(files_), (Paths{"a.txt", "keep/z.txt"}));
    EXPECT_EQ(Below(folders_), (Paths{"keep/"}));
    for (const std::string& label : rig_.view.actualTexts) {
        EXPECT_EQ(label.find("/skip/"), std::string::npos) << label;
    }
}

// Names that are equal when folded all remain; here the set places uppercase-first variants ahead,
// e.g. Docs/a before docs/a.
TEST_F(LocalScan, NamesThatDifferOnlyInCaseAreTwoEntries) {
    MakeTree(tree_.Path(), {"Readme.txt", "README.txt", "readme.TXT", "Docs/a", "docs/a"});
    Scan(true);
    EXPECT_EQ(Below(files_), (Paths{"Docs/a", "docs/a", "README.txt", "Readme.txt", "readme.TXT"}));
    EXPECT_EQ(Below(folders_), (Paths{"Docs/", "docs/"}));
}

// The loop link to ".." and the dangling link are listed as files and never followed, so the scan
// cannot recurse forever.
TEST_F(LocalScan, SymbolicLinksAreFilesAndNeverFollowed) {
    MakeTree(tree_.Path(), {"sub/x.txt"});
    fs::create_directory_symlink("..", tree_ / "sub" / "loop");
    fs::create_symlink("sub/x.txt", tree_ / "link.txt");
    fs::create_symlink("missing", tree_ / "dangling");
    Scan(true);
    EXPECT_EQ(Below(files_), (Paths{"dangling", "link.txt", "sub/loop", "sub/x.txt"}));
    EXPECT_EQ(Below(folders_), (Paths{"sub/"}));
}

// The hook cancels once d1/d2/'s label is shown. Deeper entries are never collected, and at most
// one entry of d2 is taken before the scan stops.
TEST_F(LocalScan, CancellingWhileDescendingEndsTheWholeScan) {
    MakeTree(tree_.Path(), {"d1/d2/d3/d4/f.txt", "d1/d2/d3/f.txt", "d1/d2/f.txt", "d1/f.txt",
                            "s1/f.txt", "s2/f.txt", "s3/f.txt", "s4/f.txt"});
    const std::string cancelAt = Label("d1/d2/");
    rig_.view.onProcessMessages = [&] {
        if (!rig_.view.actualTexts.empty() && rig_.view.actualTexts.back() == cancelAt) {
            rig_.state.ExecutionCancelled = true;
        }
    };
    Scan(true);
    EXPECT_EQ(rig_.view.actualTexts.back(), cancelAt);
    EXPECT_FALSE(files_.contains(Root() + "d1/d2/d3/f.txt"));
    EXPECT_FALSE(folders_.contains(Root() + "d1/d2/d3/d4/"));
    EXPECT_LE(files_.size(), 6u);  // at most one entry of d2 was taken
}

TEST_F(LocalScan, AFolderThatCannotBeReadIsPassedOverInSilence) {
    // Tests run as root, whom no permission keeps out: a folder that vanishes before the scan
    // opens it stands in for an unreadable one.
    MakeTree(tree_.Path(), {"a.txt", "gone/x.txt", "other/y.txt"});
    const std::string goneLabel = Label("gone/");
    rig_.view.onProcessMessages = [&] {
        if (!rig_.view.actualTexts.empty() && rig_.view.actualTexts.back() == goneLabel) {
            fs::remove_all(tree_ / "gone");
        }
    };
    EXPECT_NO_THROW(Scan(true));
    EXPECT_EQ(Below(files_), (Paths{"a.txt", "other/y.txt"}));
    // The vanished folder stays in the folder set, yet no error is logged.
    EXPECT_EQ(Below(folders_), (Paths{"gone/", "other/"}));
    EXPECT_FALSE(rig_.state.ErrorsOccured);
    EXPECT_TRUE(rig_.state.LogMessages.empty());
}

// A tree deeper than the limit: 256 levels below the root are read; the folder below them is
// listed as a folder, reported like an unreadable one and not entered.
TEST_F(LocalScan, ScanStopsAtItsDepthLimit) {
    // Level n writes f below n folders named d. Files up to depth kMaxScanDepth are expected, and
    // tooDeep is set once, at level kMaxScanDepth + 1. Folder count is kMaxScanDepth + 1 because
    // the too-deep folder is listed but not entered.
    std::string below;
    std::string tooDeep;
    LocalPathSet expectedFiles;
    for (int level = 0; level <= kMaxScanDepth + 2; ++level) {
        MakeTree(tree_.Path(), {below + "f"});
        if (level <= kMaxScanDepth) {
            expectedFiles.insert(Root() + below + "f");
        } else if (tooDeep.empty()) {
            tooDeep = Root() + below;
        }
        below += "d/";
    }
    Scan(true);
    EXPECT_EQ(files_, expectedFiles);
    EXPECT_EQ(folders_.size(), static_cast<std::size_t>(kMaxScanDepth + 1));
    EXPECT_TRUE(folders_.contains(tooDeep));
    EXPECT_EQ(rig_.state.LogMessages, Paths{"Fehler:            Ordnerinhalt von \"" + tooDeep +
                                            "\" konnte nicht gelesen werden"});
    EXPECT_TRUE(rig_.state.ErrorsOccured);
}

TEST_F(LocalScan, AMissingFolderAddsNothing) {
    const std::string missing = Root() + "missing/";
    // Unlike the depth limit, a missing folder neither throws nor logs, and adds no entries.
    EXPECT_NO_THROW(ScanLocalFolder(missing, PreparePathFilterLists({"*.*"}, {}), true, files_,
                                    folders_, context_));
    EXPECT_TRUE(files_.empty());
    EXPECT_TRUE(folders_.empty());
    EXPECT_TRUE(rig_.state.LogMessages.empty());
}

}  // namespace
}  // namespace quillav::test
