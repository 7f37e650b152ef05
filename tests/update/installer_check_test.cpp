/*
 * Tests the check of a downloaded installer. SHA-256 hex of a file is tested, and a missing file
 * throws. The verdict keeps a file only when it is larger than 2200 bytes and its checksum
 * matches, and deletes it in every other case.
 */
#include "update/installer_check.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_dir.h"

namespace quillav {
namespace {

TEST(InstallerCheck, Sha256OfKnownContent) {
    test::TempDir dir;
    // "abc" has a fixed, standard SHA-256 digest, so the expected hex is known in advance.
    std::ofstream(dir / "abc", std::ios::binary) << "abc";
    EXPECT_EQ(FileSha256Hex(dir / "abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_THROW(FileSha256Hex(dir / "missing"), std::runtime_error);
}

TEST(InstallerCheck, OnlyALargeEnoughFileWithTheRightChecksumIsKept) {
    test::TempDir dir;
    const std::filesystem::path file = dir / "setup.deb";
    struct Case {
        std::size_t size;
        bool rightSum;
        InstallerVerdict expected;
    };
    // 2201 bytes is the smallest size kept; 2200 and 0 are too small even with the right checksum.
    const Case cases[] = {
        {2201, true, InstallerVerdict::Good},      {200000, true, InstallerVerdict::Good},
        {2200, true, InstallerVerdict::TooSmall},  {0, true, InstallerVerdict::TooSmall},
        {2201, false, InstallerVerdict::Mismatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        std::ofstream(file, std::ios::binary) << std::string(c.size, 'x');
        const std::string sum = c.rightSum ? FileSha256Hex(file) : std::string(64, '0');
        EXPECT_EQ(CheckDownloadedInstaller(file, sum), c.expected);
        // The file survives only the Good verdict; every other verdict deletes it.
        EXPECT_EQ(std::filesystem::exists(file), c.expected == InstallerVerdict::Good);
    }
    std::ofstream(file, std::ios::binary) << std::string(5000, 'x');
    // An empty checksum never matches, and the file is deleted as on any mismatch.
    EXPECT_EQ(CheckDownloadedInstaller(file, ""), InstallerVerdict::Mismatch) << "no checksum";
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace quillav
