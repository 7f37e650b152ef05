/*
 * Unit tests for the sync lists. They cover RemoteFileList's ordered, case-sensitive bookkeeping,
 * and ClaimLocalEntry run on real files in a temporary folder from a table of cases. Each case
 * builds its disk entries, a LocalPathSet of the listed ones and a callback answering which names
 * the server holds. It then checks the claim's result, the list left behind and that the disk
 * changed only by the expected rename. RebaseLocalEntries is checked on a plain set.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "sync/local_case.h"
#include "sync/remote_file_list.h"

namespace quillav {
namespace {

TEST(RemoteFileListTest, KeepsScanOrderAndLooksUpWithRegardToCase) {
    RemoteFileList list({"/r/b.txt", "/r/A.txt", "/r/a.txt", "/r/sub/c.txt"});
    EXPECT_TRUE(list.Holds("/r/A.txt"));
    EXPECT_FALSE(list.Holds("/r/B.txt"));
    // Removal is exact and happens once: a second Remove of the same name or a name never listed
    // both return false.
    EXPECT_TRUE(list.Remove("/r/A.txt"));
    EXPECT_FALSE(list.Remove("/r/A.txt"));
    EXPECT_FALSE(list.Remove("/r/missing"));
    EXPECT_FALSE(list.Holds("/r/A.txt"));
    EXPECT_TRUE(list.Holds("/r/a.txt"));
    EXPECT_EQ(list.Count(), 3u);
    // Remaining keeps construction order, with the removed entry simply left out.
    EXPECT_EQ(list.Remaining(), (std::vector<std::string>{"/r/b.txt", "/r/a.txt", "/r/sub/c.txt"}));
}

// Folders end in "/"; files hold their own name.
void MakeEntries(const std::filesystem::path& base, const std::vector<std::string>& entries) {
    for (const std::string& entry : entries) {
        // For a folder entry such as "Docs/", parent_path is base/Docs, so the folder itself is
        // created here; a file entry gets its parent folders first.
        std::filesystem::create_directories((base / entry).parent_path());
        if (entry.back() != '/') {
            std::ofstream(base / entry) << entry;
        }
    }
}

// One local entry sought for a server's name, in a real folder.
struct ClaimCase {
    const char* title;
    std::vector<std::string> disk;  // made below the folder; listed unless in `unlisted`
    // Entries that exist on disk but are missing from the list, for the case where the target name
    // is taken yet unlisted.
    std::vector<std::string> unlisted;
    // Relative names; the callback below strips the base to compare against them.
    std::set<std::string> serverHolds;  // local names whose remote counterpart exists
    std::string target;
    bool found;
    std::optional<std::string> renamedFrom;
    std::vector<std::string> listAfter;
};

// Makes gtest print only the case's title when it reports a failing parameter.
void PrintTo(const ClaimCase& c, std::ostream* out) {
    *out << c.title;
}

class ClaimLocalEntryTest : public ::testing::TestWithParam<ClaimCase> {};

TEST_P(ClaimLocalEntryTest, TakesTheServersCaseOnlyWhereThatCannotHurt) {
    const ClaimCase& c = GetParam();
    test::TempDir dir;
    const std::string base = dir.Path().string() + "/";
    MakeEntries(dir.Path(), c.disk);
    LocalPathSet list;
    for (const std::string& entry : c.disk) {
        if (std::find(c.unlisted.begin(), c.unlisted.end(), entry) == c.unlisted.end()) {
            list.insert(base + entry);
        }
    }
    const auto serverHolds = [&](const std::string& path) {
        // Assumes every path asked about starts with base, since substr drops exactly base.size()
        // characters.
        return c.serverHolds.count(path.substr(base.size())) > 0;
    };

    const LocalClaim claim = ClaimLocalEntry(list, base + c.target, serverHolds);

    EXPECT_EQ(claim.found, c.found);
    // Expected names are relative in the table, so both sides are compared as full paths.
    EXPECT_EQ(claim.renamedFrom,
              c.renamedFrom ? std::optional(base + *c.renamedFrom) : std::nullopt);
    LocalPathSet expected;
    for (const std::string& entry : c.listAfter) {
        expected.insert(base + entry);
    }
    // The claimed entry must leave the list: in "exact", "a.txt" goes and "A.txt" stays.
    EXPECT_EQ(list, expected);
    if (c.renamedFrom) {
        EXPECT_TRUE(std::filesystem::exists(base + c.target));
        EXPECT_FALSE(std::filesystem::exists(base + *c.renamedFrom));
    }
    for (const std::string& entry : c.disk) {  // nothing else moved or vanished
        // The renamed source is the one entry allowed to disappear from its old name.
        if (!c.renamedFrom || entry != *c.renamedFrom) {
            EXPECT_TRUE(std::filesystem::exists(base + entry)) << entry;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClaimLocalEntryTest,
    ::testing::Values(
        ClaimCase{"exact", {"a.txt", "A.txt"}, {}, {}, "a.txt", true, std::nullopt, {"A.txt"}},
        ClaimCase{"lone variant", {"A.txt", "b.txt"}, {}, {}, "a.txt", true, "A.txt", {"b.txt"}},
        ClaimCase{"lone folder variant", {"Docs/"}, {}, {}, "docs/", true, "Docs/", {}},
        ClaimCase{"two variants",
                  {"A.txt", "A.TXT"},
                  {},
                  {},
                  "a.txt",
                  false,
                  std::nullopt,
                  {"A.txt", "A.TXT"}},
        ClaimCase{"server holds the variant too",
                  {"A.txt"},
                  {},
                  {"A.txt"},
                  "a.txt",
                  false,
                  std::nullopt,
                  {"A.txt"}},
        ClaimCase{"target exists unlisted",
                  {"A.txt", "a.txt"},
                  {"a.txt"},
                  {},
                  "a.txt",
                  false,
                  std::nullopt,
                  {"A.txt"}},
        ClaimCase{"nothing", {"b.txt"}, {}, {}, "a.txt", false, std::nullopt, {"b.txt"}}),
    [](const auto& paramInfo) {
        std::string name = paramInfo.param.title;
        // Test names cannot contain spaces, so "lone folder variant" becomes
        // "lone_folder_variant".
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(RebaseLocalEntriesTest, MovesOnlyTheEntriesBelowTheRenamedFolder) {
    LocalPathSet list{"/l/Docs/",      "/l/Docs/a.txt",  "/l/Docs/sub/b.txt",
                      "/l/DOCS/c.txt", "/l/Docsx/d.txt", "/l/e.txt"};
    // "/l/Docsx/d.txt" shares the text "/l/Docs" but not the folder prefix "/l/Docs/", and
    // "/l/DOCS/c.txt" differs in case, so both must stay.
    RebaseLocalEntries(list, "/l/Docs/", "/l/docs/");
    EXPECT_EQ(list, (LocalPathSet{"/l/docs/", "/l/docs/a.txt", "/l/docs/sub/b.txt", "/l/DOCS/c.txt",
                                  "/l/Docsx/d.txt", "/l/e.txt"}));
}

}  // namespace
}  // namespace quillav
