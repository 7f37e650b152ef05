#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace quillav::test {

// Gives the folder, and everything in it, to the owner of the server's served folder, so that
// the server may change and delete what a test put there directly (as root).
inline void HandToServer(const std::filesystem::path& folder,
                         const std::filesystem::path& servedRoot) {
    struct stat owner {};
    ASSERT_EQ(::stat(servedRoot.c_str(), &owner), 0);
    ASSERT_EQ(::chown(folder.c_str(), owner.st_uid, owner.st_gid), 0);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        ASSERT_EQ(::lchown(entry.path().c_str(), owner.st_uid, owner.st_gid), 0);
    }
}

// Removes a folder a test left, also where the test took rights away on purpose.
inline void RestoreAndRemove(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::error_code ignored;
    if (fs::exists(folder, ignored)) {
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
        for (auto it = fs::recursive_directory_iterator(folder, ignored);
             it != fs::recursive_directory_iterator(); it.increment(ignored)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    }
    fs::remove_all(folder, ignored);
}

}  // namespace quillav::test
