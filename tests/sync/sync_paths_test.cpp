/*
 * Checks the pure helpers a sync run relies on, with no server involved: how roots and paths map
 * between the local and remote sides, how progress percentages round, and how close two file times
 * must be to count as equal. Remote-to-local mapping is table-driven: each RemoteCase pairs a
 * server name with the local path it should map to, or with nullopt when the name must be refused.
 */
#include "sync/sync_paths.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "sync/file_times.h"
#include "sync/sync_progress.h"

namespace quillav {
namespace {

// A root with or without a trailing slash comes out with exactly one, so joining names onto it
// never doubles the separator.
TEST(SyncPathsTest, RootsGetTheirSeparatorOnce) {
    const SyncRoots bare = FormSyncRoots("/data", "/site");
    EXPECT_EQ(bare.local, "/data/");
    EXPECT_EQ(bare.remote, "/site/");
    const SyncRoots ended = FormSyncRoots("/data/", "/site/");
    EXPECT_EQ(ended.local, "/data/");
    EXPECT_EQ(ended.remote, "/site/");
}

TEST(SyncPathsTest, LocalPathsMapBelowTheRemoteRoot) {
    const SyncRoots roots{"/data/", "/site/"};
    EXPECT_EQ(RemotePathOf(roots, "/data/sub/a.txt"), "/site/sub/a.txt");
    EXPECT_EQ(RemotePathOf(roots, "/data/sub/"), "/site/sub/");
    EXPECT_EQ(RemotePathOf(roots, "/data/"), "/site/");
    EXPECT_EQ(RemotePathOf(SyncRoots{"/data/", "/"}, "/data/a.txt"), "/a.txt");
}

struct RemoteCase {
    const char* remote;
    std::optional<std::string> local;  // nullopt: refused
};

void PrintTo(const RemoteCase& c, std::ostream* out) {
    *out << c.remote;
}

class RemoteToLocalTest : public ::testing::TestWithParam<RemoteCase> {};

// Dots inside names pass. Whole "." or ".." segments, backslashes, empty segments and names
// outside "/site/" give nullopt, even "/sit", which is only a prefix of the root.
TEST_P(RemoteToLocalTest, MapsOnlyNamesThatStayBelowTheLocalRoot) {
    const SyncRoots roots{"/data/", "/site/"};
    EXPECT_EQ(LocalPathOf(roots, GetParam().remote), GetParam().local) << GetParam().remote;
}

INSTANTIATE_TEST_SUITE_P(
    Names, RemoteToLocalTest,
    ::testing::Values(RemoteCase{"/site/sub/a.txt", "/data/sub/a.txt"},
                      RemoteCase{"/site/", "/data/"}, RemoteCase{"/site/sub/", "/data/sub/"},
                      RemoteCase{"/site/..a/a..b/...", "/data/..a/a..b/..."},
                      RemoteCase{"/site/Ä b.txt", "/data/Ä b.txt"},
                      RemoteCase{"/site/../etc/passwd", std::nullopt},
                      RemoteCase{"/site/a/../../x", std::nullopt},
                      RemoteCase{"/site/..", std::nullopt}, RemoteCase{"/site/../", std::nullopt},
                      RemoteCase{"/site/./a", std::nullopt},
                      RemoteCase{"/site/a\\b.txt", std::nullopt},
                      RemoteCase{"/site/..\\..\\x", std::nullopt},
                      RemoteCase{"/site//a", std::nullopt},
                      RemoteCase{"/other/a.txt", std::nullopt}, RemoteCase{"/sit", std::nullopt}));

TEST(SyncPathsTest, NullInANameIsRefused) {
    const SyncRoots roots{"/data/", "/site/"};
    // The explicit length of 9 keeps the embedded NUL, where a plain literal would end the string
    // at it.
    EXPECT_EQ(LocalPathOf(roots, std::string("/site/a\0b", 9)), std::nullopt);
}

// Halves go to the even neighbour, so 12.5 becomes 12 and 37.5 becomes 38. Zero of zero gives 0
// rather than dividing by zero.
TEST(SyncProgressTest, PercentRoundsHalvesToEven) {
    EXPECT_EQ(ProgressPercent(1, 8), 12);  // 12.5
    EXPECT_EQ(ProgressPercent(3, 8), 38);  // 37.5
    EXPECT_EQ(ProgressPercent(1, 3), 33);
    EXPECT_EQ(ProgressPercent(2, 3), 67);
    EXPECT_EQ(ProgressPercent(5, 5), 100);
    EXPECT_EQ(ProgressPercent(0, 0), 0);
}

// The two-second tolerance holds in both argument orders.
TEST(SyncTimesTest, TwoSecondsApartAreEqualThreeAreNot) {
    const DateTime base = EncodeDateTime({2026, 3, 5}, {14, 7, 30});
    const auto seconds = [&](int count) { return base + EncodeTime(0, 0, count); };
    EXPECT_TRUE(SameModTime(base, base));
    EXPECT_TRUE(SameModTime(base, seconds(2)));
    EXPECT_TRUE(SameModTime(seconds(2), base));
    EXPECT_FALSE(SameModTime(base, seconds(3)));
    EXPECT_FALSE(SameModTime(seconds(3), base));
    EXPECT_FALSE(SameModTime(-1, base));
}

}  // namespace
}  // namespace quillav
