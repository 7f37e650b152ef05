/*
 * Tests the installer download. Its byte bound is the announced KB times 1024 plus a tenth.
 * Passing that bound stops the download and deletes the file at once, as does an announced length
 * beyond it. The download starts from an emptied file and deletes it when not finished. Before
 * anything is written, the folder's free space must cover the announced size.
 */
#include "update/installer_download.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "support/temp_dir.h"
#include "update/update_bounds.h"
#include "update/update_texts.h"

namespace quillav {
namespace {

namespace fs = std::filesystem;

// 2^40 bytes of free space, so the room check never refuses in these tests.
std::optional<std::uintmax_t> Plenty(const fs::path&) {
    return std::uintmax_t{1} << 40;
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What the download of the `pieces` does with a file announced as `sizeKb`: kept, or the text
// of the error that stopped it.
std::string Download(const fs::path& file, std::int32_t sizeKb,
                     const std::vector<std::size_t>& pieces) {
    try {
        InstallerDownload download(file, sizeKb, Plenty);
        for (const std::size_t piece : pieces) {
            download.Append(std::string(piece, 'i').data(), piece);
        }
        download.Finish();
        return "kept";
    } catch (const InstallerDownloadError& error) {
        // Each error path must already have removed the file when the exception arrives.
        EXPECT_FALSE(fs::exists(file)) << "deleted as soon as the download stops";
        return error.what();
    }
}

TEST(InstallerDownload, TheBoundIsTheAnnouncedSizeAndATenth) {
    EXPECT_EQ(InstallerByteLimit(8), 8192u + 819u);
    // 5210 × 1024 = 5335040 bytes, and a tenth of that, rounded down, is 533504.
    EXPECT_EQ(InstallerByteLimit(5210), 5210u * 1024 + 533504u);
    EXPECT_EQ(InstallerByteLimit(INT32_MAX), std::uint64_t{INT32_MAX} * 1024 * 11 / 10);
    // Zero or a negative announcement means no size is known, and the bound is 1 GiB.
    EXPECT_EQ(InstallerByteLimit(0), std::uint64_t{1} << 30) << "no size announced";
    EXPECT_EQ(InstallerByteLimit(-4), std::uint64_t{1} << 30);
}

TEST(InstallerDownload, StopsAndDeletesAsSoonAsTheBoundIsPassed) {
    test::TempDir dir;
    const fs::path file = dir / "setup.deb";
    struct Case {
        std::vector<std::size_t> pieces;
        std::string expected;
    };
    const Case cases[] = {
        {{8192}, "kept"},
        {{4096, 4096, 819}, "kept"},  // exactly the bound
        {{4096, 4096, 820}, kUpdateTextInstallerTooLarge},
        {{9012}, kUpdateTextInstallerTooLarge},
        {{1, 9011}, kUpdateTextInstallerTooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.pieces));
        EXPECT_EQ(Download(file, 8, c.pieces), c.expected);
        EXPECT_EQ(fs::exists(file), c.expected == "kept");
    }
    ASSERT_EQ(Download(file, 8, {100, 200}), "kept");
    // Kept pieces are written one after another: 100 + 200 bytes.
    EXPECT_EQ(ReadAll(file), std::string(300, 'i'));

    InstallerDownload announced(file, 8, Plenty);
    // Expect checks an announced transfer length against the bound before any data arrives;
    // throwing deletes the file.
    EXPECT_NO_THROW(announced.Expect(9011));
    EXPECT_THROW(announced.Expect(9012), InstallerDownloadError) << "a length beyond the bound";
    EXPECT_FALSE(fs::exists(file));
}

TEST(InstallerDownload, AnEarlierFileGoesAndAnUnfinishedOneLeavesNothing) {
    test::TempDir dir;
    const fs::path file = dir / "setup.deb";
    std::ofstream(file, std::ios::binary) << "an older download";
    {
        InstallerDownload download(file, 8, Plenty);
        // The constructor empties an earlier file before any data is appended.
        EXPECT_EQ(ReadAll(file), "");
        download.Append("abc", 3);
        EXPECT_EQ(download.Received(), 3u);
    }
    // Destroying the download without Finish removes the unfinished file.
    EXPECT_FALSE(fs::exists(file));
    EXPECT_THROW(InstallerDownload(dir / "missing" / "setup.deb", 8, Plenty),
                 InstallerDownloadError);
}

TEST(InstallerDownload, TheFolderMustHaveRoomForTheAnnouncedSize) {
    test::TempDir dir;
    const fs::path file = dir / "setup.deb";
    std::ofstream(file, std::ios::binary) << "an older download";
    const auto only = [](std::uintmax_t bytes) {
        return [bytes](const fs::path&) { return std::optional<std::uintmax_t>(bytes); };
    };
    try {
        // 5210 KB needs 5335040 bytes; one byte less is refused, and the earlier file is gone too.
        InstallerDownload download(file, 5210, only(5210 * 1024 - 1));
        FAIL() << "no room";
    } catch (const InstallerDownloadError& error) {
        const std::string text = error.what();
        EXPECT_TRUE(text.starts_with("Im Ordner \"" + dir.Path().string() +
                                     "\" ist nicht genug Speicherplatz frei: Das "
                                     "Installationspaket braucht 5"))
            << text;
        // Both sizes come to about 5.09 MB, so the character between the whole number and the
        // fraction is left unchecked.
        EXPECT_NE(text.find("09 MB, frei sind 5"), std::string::npos) << text;
    }
    EXPECT_FALSE(fs::exists(file));
    EXPECT_NO_THROW(InstallerDownload(file, 5210, only(5210 * 1024)));
    EXPECT_NO_THROW(InstallerDownload(file, 5210, [](const fs::path&) { return std::nullopt; }))
        << "a folder whose free space is unknown is tried";
    EXPECT_NO_THROW(InstallerDownload(file, 0, only(0))) << "no size announced, nothing to check";
}

TEST(InstallerDownload, TheRealFreeSpaceIsAsked) {
    test::TempDir dir;
    const std::optional<std::uintmax_t> available = FreeSpaceOf(dir.Path());
    ASSERT_TRUE(available.has_value());
    EXPECT_FALSE(FreeSpaceOf(dir / "missing").has_value());
    constexpr std::int32_t kLargest = INT32_MAX;  // nearly 2 TiB
    if (*available >= std::uint64_t{kLargest} * 1024) {
        GTEST_SKIP() << "this disk has room for the largest size an update file can announce";
    }
    // Without a third argument the real free space is asked, and on this disk it is too small for
    // 2^31 - 1 KB.
    EXPECT_THROW(InstallerDownload(dir / "setup.deb", kLargest), InstallerDownloadError);
    EXPECT_FALSE(fs::exists(dir / "setup.deb"));
}

}  // namespace
}  // namespace quillav
