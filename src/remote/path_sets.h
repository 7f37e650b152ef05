#pragma once

#include <algorithm>
#include <set>
#include <string>
#include <string_view>

#include "platform/ascii_case.h"

namespace quillav {

// Compares two paths with ASCII letters folded to lower case, bytes unsigned; <0, 0 or >0.
inline int CompareFolded(std::string_view a, std::string_view b) {
    const auto fold = [](char c) { return static_cast<unsigned char>(AsciiLower(c)); };
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const int difference = fold(a[i]) - fold(b[i]);
        if (difference != 0) {
            return difference;
        }
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Without regard to case; names that differ only in case compare equal (for stable sorts).
struct FoldedLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const {
        return CompareFolded(a, b) < 0;
    }
};

// Remote paths follow the server: case counts, byte order.
struct RemotePathLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a < b; }
};

// Local paths sort without regard to case, but the local file system decides what is the same
// file: on Linux "A.txt" and "a.txt" are two files, so the byte order breaks the tie and both
// stay, next to each other.
struct LocalPathLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const {
        const int folded = CompareFolded(a, b);
        return folded != 0 ? folded < 0 : a < b;
    }
};

using LocalPathSet = std::set<std::string, LocalPathLess>;
using RemotePathSet = std::set<std::string, RemotePathLess>;

}  // namespace quillav
