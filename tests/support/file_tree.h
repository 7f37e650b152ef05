#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quillav::test {

// Creates folders and files below base: an entry ending in "/" is a folder, any other a file
// (holding its own name); missing parents are made.
inline void MakeTree(const std::filesystem::path& base, const std::vector<std::string>& entries) {
    for (const std::string& entry : entries) {
        const std::filesystem::path path = base / entry;
        if (!entry.empty() && entry.back() == '/') {
            std::filesystem::create_directories(path);
        } else {
            std::filesystem::create_directories(path.parent_path());
            std::ofstream(path, std::ios::binary) << entry;
        }
    }
}

}  // namespace quillav::test
