/*
 * Tests the path filter by preparing include and exclude lists and asking IsFilteredOut whether a
 * path is skipped, either as a file, as a folder to be listed, or as a folder the scan would
 * descend into. Each case table is written with slash tails below the scan root and is run on
 * three root shapes. PathFor swaps in the root's separator and prefix, so one set of expectations
 * covers backslash and slash paths alike. Filtered prepares fresh lists for every single check.
 * The last test shows one prepared list reused across many paths, and the normalized text it
 * stores.
 */
#include "remote/path_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace quillav {
namespace {

// Filtered maps each mode onto IsFilteredOut's two boolean arguments: File passes false and false,
// List passes true and true, and Descend passes true and false.
enum class Mode { File, List, Descend };

// These name the expected result column, so kSkip means IsFilteredOut must return true.
constexpr bool kSkip = true;
constexpr bool kTake = false;

// A path below the scan root, written with slashes; a folder's tail ends in a slash and the
// empty tail in List or Descend mode is the root itself.
struct FilterCase {
    std::vector<std::string> includes;
    std::vector<std::string> excludes;
    Mode mode;
    std::string tail;
    // Expected IsFilteredOut result for this case, either kSkip or kTake.
    bool skipped;
};

// Test parameter: name labels the instantiation and PrintTo output, prefix is the root path ending
// in its separator, and separator replaces every slash in a case's tail.
struct Root {
    const char* name;
    std::string prefix;
    char separator;
};

// Lets gtest print a Root parameter by its name instead of as raw bytes.
void PrintTo(const Root& root, std::ostream* out) {
    *out << root.name;
}

// Used only for trace text; the "?" after the switch keeps every control path returning a value,
// even for a value outside the enum.
std::string ModeName(Mode mode) {
    switch (mode) {
        case Mode::File:
            return "file";
        case Mode::List:
            return "list";
        case Mode::Descend:
            return "descend";
    }
    return "?";
}

// Brackets each pattern so that empty patterns stay visible in the trace, e.g. {"*.*", ""} gives
// "[*.*][]".
std::string Joined(const std::vector<std::string>& patterns) {
    std::string text;
    for (const auto& pattern : patterns) {
        text += "[" + pattern + "]";
    }
    return text;
}

bool Filtered(const std::vector<std::string>& includes, const std::vector<std::string>& excludes,
              Mode mode, const std::string& path) {
    const PathFilterLists lists = PreparePathFilterLists(includes, excludes);
    return IsFilteredOut(path, lists, mode != Mode::File, mode == Mode::List);
}

class PathFilterOnRoot : public testing::TestWithParam<Root> {
  protected:
    // Takes the tail by value so the separator swap works on a copy. For example, "docs/a.txt" on
    // WindowsLocal becomes c:\data\docs\a.txt, and the empty tail yields the bare prefix, which is
    // the root folder.
    std::string PathFor(std::string tail) const {
        std::replace(tail.begin(), tail.end(), '/', GetParam().separator);
        return GetParam().prefix + tail;
    }

    // EXPECT_EQ rather than ASSERT keeps the loop running after a failure, and SCOPED_TRACE tags
    // each failure with its patterns, mode and full path.
    void ExpectCases(const std::vector<FilterCase>& cases) const {
        for (const auto& c : cases) {
            const std::string path = PathFor(c.tail);
            SCOPED_TRACE("include " + Joined(c.includes) + " exclude " + Joined(c.excludes) + " " +
                         ModeName(c.mode) + " " + path);
            EXPECT_EQ(Filtered(c.includes, c.excludes, c.mode, path), c.skipped);
        }
    }
};

// An include list that takes everything; tests pass it as includes whenever they check how an
// exclusion behaves on its own.
const std::vector<std::string> kAll = {"*.*"};
const std::vector<std::string> kNone = {};

// "*.*" and "*" take names with no extension, deep files and the root itself. A list holding "*"
// next to a narrower pattern still takes a folder listing.
TEST_P(PathFilterOnRoot, EverythingPatterns) {
    ExpectCases({
        {{"*.*"}, kNone, Mode::File, "a.txt", kTake},
        {{"*.*"}, kNone, Mode::File, "docs/sub/noext", kTake},
        {{"*.*"}, kNone, Mode::List, "", kTake},
        {{"*.*"}, kNone, Mode::List, "docs/sub/", kTake},
        {{"*"}, kNone, Mode::File, "docs/a.txt", kTake},
        {{"*"}, kNone, Mode::List, "docs/", kTake},
        {{R"(\other\*.bin)", "*"}, kNone, Mode::List, "docs/", kTake},
        // As exclusions they match nothing.
        {kAll, {"*.*"}, Mode::File, "a.txt", kTake},
        {kAll, {"*.*"}, Mode::List, "docs/", kTake},
        {kAll, {"*.*"}, Mode::Descend, "docs/", kTake},
        {kAll, {"*"}, Mode::File, "docs/a.txt", kTake},
        {kAll, {"*"}, Mode::List, "docs/", kTake},
        {kAll, {"*"}, Mode::Descend, "docs/", kTake},
    });
}

// \folder\* matches a folder of that name at any depth, e.g. x/folder/sub/deep/b.bin, but not
// folder.txt. The root listing is skipped, yet Descend into other/ is still taken so the scan can
// reach matches below it. As an exclusion the pattern blocks the folder and every level below it.
TEST_P(PathFilterOnRoot, TreePattern) {
    const std::vector<std::string> tree = {R"(\folder\*)"};
    ExpectCases({
        {tree, kNone, Mode::File, "folder/a.txt", kTake},
        {tree, kNone, Mode::File, "x/folder/sub/deep/b.bin", kTake},
        {tree, kNone, Mode::File, "other/a.txt", kSkip},
        {tree, kNone, Mode::File, "folder.txt", kSkip},
        {tree, kNone, Mode::List, "folder/", kTake},
        {tree, kNone, Mode::List, "folder/sub/", kTake},
        {tree, kNone, Mode::List, "other/", kSkip},
        {tree, kNone, Mode::List, "", kSkip},
        {tree, kNone, Mode::Descend, "other/", kTake},
        {kAll, tree, Mode::File, "folder/a.txt", kSkip},
        {kAll, tree, Mode::File, "folder/sub/b", kSkip},
        {kAll, tree, Mode::File, "other/a.txt", kTake},
        {kAll, tree, Mode::List, "folder/", kSkip},
        {kAll, tree, Mode::Descend, "folder/", kSkip},
        {kAll, tree, Mode::Descend, "folder/sub/", kSkip},
        {kAll, tree, Mode::Descend, "other/", kTake},
        // The pattern needs the separator before the name.
        {{R"(\docs\*)"}, kNone, Mode::List, "mydocs/", kSkip},
        {{R"(\docs\*)"}, kNone, Mode::File, "mydocs/a.txt", kSkip},
        {kAll, {R"(\docs\*)"}, Mode::Descend, "mydocs/", kTake},
    });
}

// \folder\*.* takes only the folder's direct files, with or without an extension. A subfolder
// listing is skipped. As an exclusion it leaves folder/ itself listable and enterable, and still
// takes files in folder/sub/.
TEST_P(PathFilterOnRoot, FolderFilesPattern) {
    const std::vector<std::string> files = {R"(\folder\*.*)"};
    ExpectCases({
        {files, kNone, Mode::File, "folder/a.txt", kTake},
        {files, kNone, Mode::File, "folder/noext", kTake},
        {files, kNone, Mode::File, "folder/sub/a.txt", kSkip},
        {files, kNone, Mode::File, "a.txt", kSkip},
        {files, kNone, Mode::List, "folder/", kTake},
        {files, kNone, Mode::List, "folder/sub/", kSkip},
        {files, kNone, Mode::List, "", kSkip},
        {kAll, files, Mode::File, "folder/a.txt", kSkip},
        {kAll, files, Mode::File, "folder/sub/a.txt", kTake},
        {kAll, files, Mode::List, "folder/", kTake},
        {kAll, files, Mode::Descend, "folder/", kTake},
    });
}

// \docs\*.txt takes direct .txt files of any docs folder, matching the extension
// case-insensitively. It rejects a deeper file, a longer extension and mydocs.
TEST_P(PathFilterOnRoot, FolderExtensionPattern) {
    const std::vector<std::string> ext = {R"(\docs\*.txt)"};
    ExpectCases({
        {ext, kNone, Mode::File, "docs/a.txt", kTake},
        {ext, kNone, Mode::File, "x/docs/a.TXT", kTake},
        {ext, kNone, Mode::File, "docs/sub/a.txt", kSkip},
        {ext, kNone, Mode::File, "docs/a.txt.bak", kSkip},
        {ext, kNone, Mode::File, "docs/a.bin", kSkip},
        {ext, kNone, Mode::File, "mydocs/a.txt", kSkip},
        // This shape is never consulted for folders.
        {ext, kNone, Mode::List, "docs/", kSkip},
        {ext, kNone, Mode::List, "", kSkip},
        {ext, kNone, Mode::Descend, "docs/", kTake},
        {kAll, ext, Mode::File, "docs/a.txt", kSkip},
        {kAll, ext, Mode::File, "docs/a.bin", kTake},
        {kAll, ext, Mode::File, "docs/sub/a.txt", kTake},
        {kAll, ext, Mode::List, "docs/", kTake},
        {kAll, ext, Mode::Descend, "docs/", kTake},
    });
}

// \folder\file.* takes direct files whose name starts with "file." and also anything below a
// folder named file.d. A bare "file" is skipped. As an exclusion it does not stop listing or
// entering file.d/.
TEST_P(PathFilterOnRoot, StemPattern) {
    const std::vector<std::string> stem = {R"(\folder\file.*)"};
    ExpectCases({
        {stem, kNone, Mode::File, "folder/file.txt", kTake},
        {stem, kNone, Mode::File, "folder/file.a.b", kTake},
        {stem, kNone, Mode::File, "folder/file.d/sub/x.bin", kTake},
        {stem, kNone, Mode::File, "folder/filex.txt", kSkip},
        {stem, kNone, Mode::File, "folder/file", kSkip},
        {stem, kNone, Mode::File, "folder/sub/file.txt", kSkip},
        {stem, kNone, Mode::List, "folder/", kSkip},
        {kAll, stem, Mode::File, "folder/file.txt", kSkip},
        {kAll, stem, Mode::File, "folder/other.txt", kTake},
        {kAll, stem, Mode::List, "folder/file.d/", kTake},
        {kAll, stem, Mode::Descend, "folder/file.d/", kTake},
    });
}

// "*.txt" compares the last name's ending in any folder. "txt" alone and a file inside a folder
// d.txt are both skipped, and as an exclusion the pattern never blocks folders.
TEST_P(PathFilterOnRoot, ExtensionPattern) {
    ExpectCases({
        {{"*.txt"}, kNone, Mode::File, "a.txt", kTake},
        {{"*.txt"}, kNone, Mode::File, "docs/sub/b.TXT", kTake},
        {{"*.txt"}, kNone, Mode::File, "a.txt.bak", kSkip},
        {{"*.txt"}, kNone, Mode::File, "txt", kSkip},
        {{"*.txt"}, kNone, Mode::File, "d.txt/a", kSkip},
        {{"*.txt"}, kNone, Mode::List, "docs/", kSkip},
        {kAll, {"*.txt"}, Mode::File, "a.txt", kSkip},
        {kAll, {"*.txt"}, Mode::File, "a.bin", kTake},
        {kAll, {"*.txt"}, Mode::List, "d.txt/", kTake},
        {kAll, {"*.txt"}, Mode::Descend, "d.txt/", kTake},
        // "*." matches only names ending in a dot; no extension is an empty one.
        {{"*."}, kNone, Mode::File, "a.", kTake},
        {{"*."}, kNone, Mode::File, "a.b.", kTake},
        {{"*."}, kNone, Mode::File, "a", kSkip},
        {{"*."}, kNone, Mode::File, "a.b", kSkip},
    });
}

TEST_P(PathFilterOnRoot, PlainPattern) {
    ExpectCases({
        {{"filter"}, kNone, Mode::File, "my_filter.txt", kTake},
        {{"filter"}, kNone, Mode::File, "filtered/sub/a.bin", kTake},
        {{"filter"}, kNone, Mode::File, "filt/a.txt", kSkip},
        {{"filter"}, kNone, Mode::List, "filter/", kSkip},
        {{"filter"}, kNone, Mode::Descend, "other/", kTake},
        // A plain inclusion overrides every exclusion; other inclusions do not.
        {{"report"}, {"*.tmp"}, Mode::File, "report.tmp", kTake},
        {{"report"}, {"report"}, Mode::File, "report.tmp", kTake},
        {{"*.tmp"}, {"report"}, Mode::File, "report.tmp", kSkip},
        {{"report", "*.tmp"}, {"*.tmp"}, Mode::File, "other.tmp", kSkip},
        {kAll, {"filter"}, Mode::File, "a_filter.txt", kSkip},
        {kAll, {"filter"}, Mode::File, "filtered/a.txt", kSkip},
        {kAll, {"filter"}, Mode::List, "filter/", kSkip},
        {kAll, {"filter"}, Mode::Descend, "filterx/", kSkip},
        {kAll, {"filter"}, Mode::File, "filt/a.txt", kTake},
        // One letter skips everything whose full path holds it.
        {kAll, {"z"}, Mode::File, "puzzle.txt", kSkip},
        {kAll, {"z"}, Mode::File, "zip/a.txt", kSkip},
        {kAll, {"z"}, Mode::List, "zip/", kSkip},
        {kAll, {"z"}, Mode::Descend, "zip/", kSkip},
        {kAll, {"z"}, Mode::File, "a.txt", kTake},
        {kAll, {"z"}, Mode::Descend, "docs/", kTake},
    });
}

// With no inclusions nothing is taken or listed, but every folder is still descended into unless
// an exclusion blocks it.
TEST_P(PathFilterOnRoot, EmptyIncludeListTakesNothingButDescends) {
    ExpectCases({
        {kNone, kNone, Mode::File, "a.txt", kSkip},
        {kNone, kNone, Mode::List, "", kSkip},
        {kNone, kNone, Mode::List, "docs/", kSkip},
        {kNone, kNone, Mode::Descend, "docs/", kTake},
        {kNone, {R"(\tmp\*)"}, Mode::Descend, "tmp/", kSkip},
    });
}

// ASCII letters match without regard to case in both patterns and paths. Letters above ASCII must
// match byte for byte, so their upper and lower forms count as different text.
TEST_P(PathFilterOnRoot, CaseFoldsOnlyAsciiLetters) {
    ExpectCases({
        {{R"(\Docs\*)"}, kNone, Mode::File, "DOCS/a.txt", kTake},
        {{R"(\Docs\*)"}, kNone, Mode::File, "docs/a.txt", kTake},
        {{R"(\Docs\*)"}, kNone, Mode::List, "dOcS/", kTake},
        {kAll, {"*.TXT"}, Mode::File, "a.txt", kSkip},
        {{"\u00c4rger"}, kNone, Mode::File, "\u00c4RGER.txt", kTake},
        {{"\u00c4rger"}, kNone, Mode::File, "\u00e4rger.txt", kSkip},
        {kAll, {"\u00e4"}, Mode::File, "\u00c4.txt", kTake},
        {kAll, {"\u00e4"}, Mode::Descend, "\u00c4/", kTake},
        {kAll, {"\u00e4"}, Mode::Descend, "\u00e4/", kSkip},
    });
}

// Patterns written with slashes act as their backslash forms on every root. Even the plain
// "docs/a" finds docs\a.txt below the Windows root.
TEST_P(PathFilterOnRoot, SlashPatternsActAsBackslashPatterns) {
    ExpectCases({
        {kAll, {"/tmp/*"}, Mode::Descend, "tmp/", kSkip},
        {kAll, {"/tmp/*"}, Mode::List, "tmp/", kSkip},
        {kAll, {"/tmp/*"}, Mode::File, "tmp/a.txt", kSkip},
        {kAll, {"/tmp/*"}, Mode::Descend, "tmpx/", kTake},
        {{"/folder/*.*"}, kNone, Mode::List, "folder/", kTake},
        {{"/folder/*.*"}, kNone, Mode::File, "folder/a.txt", kTake},
        {{"/docs/*.txt"}, kNone, Mode::File, "docs/a.txt", kTake},
        {{"/docs/*.txt"}, kNone, Mode::File, "docs/sub/a.txt", kSkip},
        {{"/folder/file.*"}, kNone, Mode::File, "folder/file.txt", kTake},
        {{"docs/a"}, kNone, Mode::File, "docs/a.txt", kTake},
    });
}

// An asterisk only acts as a wildcard in the leading forms shown above; elsewhere it is a literal
// character. So "*.t*" takes the name a.t* but not a.txt, and "data*" never matches database.
TEST_P(PathFilterOnRoot, AsteriskElsewhereIsOrdinary) {
    ExpectCases({
        {{"*.t*"}, kNone, Mode::File, "a.t*", kTake},
        {{R"(\docs\*x)"}, kNone, Mode::File, "docs/*x/a.txt", kSkip},
        {{"*.t*"}, kNone, Mode::File, "a.txt", kSkip},
        {{"*.t*"}, kNone, Mode::File, "a.t", kSkip},
        {kAll, {"*.t*"}, Mode::File, "a.txt", kTake},
        {kAll, {"*.t*"}, Mode::File, "a.t*", kSkip},
        {{"data*"}, kNone, Mode::File, "database.txt", kSkip},
        {{"data*"}, kNone, Mode::List, "database/", kSkip},
        {kAll, {"data*"}, Mode::File, "database.txt", kTake},
        {kAll, {"data*"}, Mode::List, "database/", kTake},
        {kAll, {"data*"}, Mode::Descend, "database/", kTake},
    });
}

// All three root prefixes contain "data", so a plain exclusion "data" matches every full path and
// skips everything, whatever the case. \data\* also matches the root's own folder segment.
TEST_P(PathFilterOnRoot, ExclusionMatchingTheRootSkipsEverything) {
    ExpectCases({
        {kAll, {"data"}, Mode::File, "a.txt", kSkip},
        {kAll, {"DATA"}, Mode::File, "docs/a.txt", kSkip},
        {kAll, {"data"}, Mode::List, "", kSkip},
        {kAll, {"data"}, Mode::Descend, "", kSkip},
        {kAll, {"data"}, Mode::Descend, "docs/", kSkip},
        {kAll, {R"(\data\*)"}, Mode::Descend, "docs/", kSkip},
    });
}

// Readings taken word for word: every occurrence of a file name is replaced, the file name
// starts after a colon too, and an empty pattern matches nothing.
TEST_P(PathFilterOnRoot, LiteralReadings) {
    ExpectCases({
        // Every occurrence of the file name in the path becomes *.*, also inside folder names.
        {{R"(\docs\*.*)"}, kNone, Mode::File, "readme/docs/readme", kTake},
        {{R"(\docs\*.*)"}, kNone, Mode::File, "docs/docs", kSkip},
        {{R"(\docs\*.*)"}, kNone, Mode::File, "docs/doc", kSkip},
        // Every occurrence of *.txt in the pattern takes the path's file name.
        {{R"(\a*.txt\*.txt)"}, kNone, Mode::File, "a*.txt/x/ab.txt/b.txt", kTake},
        {{R"(\a*.txt\*.txt)"}, kNone, Mode::File, "a*.txt/b.txt", kSkip},
        // The file name starts after a colon as after a backslash.
        {{"*.txt"}, kNone, Mode::File, "a.bin:b.txt", kTake},
        {{R"(\docs\*.*)"}, kNone, Mode::File, "docs/x:y", kSkip},
        {{""}, kNone, Mode::File, "a.txt", kSkip},
        {kAll, {""}, Mode::File, "a.txt", kTake},
        {kAll, {""}, Mode::Descend, "docs/", kTake},
    });
}

// Runs every PathFilterOnRoot test once per root. The lambda makes each root's name the test name
// suffix.
INSTANTIATE_TEST_SUITE_P(Roots, PathFilterOnRoot,
                         testing::Values(Root{"WindowsLocal", "c:\\data\\", '\\'},
                                         Root{"LinuxLocal", "/home/u/data/", '/'},
                                         Root{"Remote", "/web/data/", '/'}),
                         [](const testing::TestParamInfo<Root>& rootInfo) {
                             return rootInfo.param.name;
                         });

// Full paths given directly rather than through PathFor. They show that matching ignores case and
// which root the path comes from, e.g. /web/docs/a.txt matches \Docs\* and /site/tmp/ is excluded.
TEST(PathFilter, ExamplePaths) {
    struct Example {
        std::vector<std::string> includes;
        std::vector<std::string> excludes;
        Mode mode;
        std::string path;
        bool skipped;
    };
    const std::vector<Example> examples = {
        {{R"(\Docs\*)"}, kNone, Mode::File, R"(c:\data\DOCS\a.txt)", kTake},
        {{R"(\Docs\*)"}, kNone, Mode::File, "/web/docs/a.txt", kTake},
        {kAll, {"/tmp/*"}, Mode::Descend, R"(c:\data\tmp\)", kSkip},
        {kAll, {"/tmp/*"}, Mode::Descend, "/home/u/data/tmp/", kSkip},
        {kAll, {"/tmp/*"}, Mode::Descend, "/site/tmp/", kSkip},
        {kAll, {"/tmp/*"}, Mode::List, "/site/tmp/", kSkip},
        {{"report"}, {"*.tmp"}, Mode::File, R"(c:\data\report.tmp)", kTake},
    };
    for (const auto& e : examples) {
        SCOPED_TRACE(ModeName(e.mode) + " " + e.path);
        EXPECT_EQ(Filtered(e.includes, e.excludes, e.mode, e.path), e.skipped);
    }
}

TEST(PathFilter, PreparedListsAreReusableAcrossPaths) {
    const PathFilterLists lists =
        PreparePathFilterLists({R"(\Docs\*.TXT)", "/Notes/*"}, {"/Docs/Old/*", "*.BAK"});
    EXPECT_FALSE(IsFilteredOut("/web/docs/a.txt", lists, false, false));
    EXPECT_TRUE(IsFilteredOut("/web/docs/a.bak", lists, false, false));
    EXPECT_FALSE(IsFilteredOut("/web/notes/x/y.bak.txt", lists, false, false));
    EXPECT_TRUE(IsFilteredOut("/web/notes/y.bak", lists, false, false));
    EXPECT_FALSE(IsFilteredOut("/web/notes/sub/", lists, true, true));
    EXPECT_TRUE(IsFilteredOut("/web/docs/", lists, true, true));
    EXPECT_TRUE(IsFilteredOut("/web/docs/old/", lists, true, false));
    EXPECT_FALSE(IsFilteredOut("/web/docs/older/", lists, true, false));
    EXPECT_FALSE(lists.includesEverything);
    EXPECT_EQ(lists.includes[1].text, R"(\notes\*)");
}

}  // namespace
}  // namespace quillav
