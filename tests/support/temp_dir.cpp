/*
 * Creates a uniquely named quillav-test-XXXXXX folder under the system temporary folder with
 * mkdtemp, and on destruction removes it recursively, ignoring every error.
 */
#include "support/temp_dir.h"

#include <stdlib.h>

#include <stdexcept>
#include <string>
#include <system_error>

namespace quillav::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillav-test-XXXXXX").string();
    // mkdtemp replaces the Xs inside pattern's own buffer, so on success the string holds the
    // created folder's name.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed for " + pattern);
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Tests make files read-only on purpose; give the owner rights back before removing.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // Adding owner rights to each entry lets remove_all enter and delete folders and files
        // that a test made unreadable or read-only.
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace quillav::test
