#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillav {

// One include or exclude pattern, lowered (ASCII) and with backslash separators, with the parts
// its tests compare cut out once, so that a scan over many paths does not redo that work.
struct PathPattern {
    std::string text;
    bool plain = false;            // no asterisk at all: a substring test
    bool hasFolderStar = false;    // contains \*
    bool tree = false;             // \folder\* : the first \* ends the pattern
    bool folderFiles = false;      // contains \*.*
    bool stem = false;             // contains .*
    bool folderExtension = false;  // contains \*. but not .*
    bool extension = false;        // begins with *.
    std::string treePrefix;        // the pattern without its trailing asterisk
    std::string stemPrefix;        // up to and including the dot of the first .*
    std::string folderPrefix;      // up to and including the backslash of the first \*.
    std::string folderSuffix;      // from the dot of the first \*. to the end
    std::string fileName;          // after the last backslash or colon
    std::string extensionSuffix;   // the pattern without its leading asterisk
};

// The include and exclude lists of one run, prepared for IsFilteredOut.
struct PathFilterLists {
    std::vector<PathPattern> includes;
    std::vector<PathPattern> excludes;
    bool includesEverything = false;  // an include entry is exactly *.* or *
};

// Takes the lists as the store yields them (include default already applied) and prepares them:
// slashes become backslashes, ASCII letters are lowered, each pattern's shapes are worked out.
PathFilterLists PreparePathFilterLists(std::vector<std::string> includes,
                                       std::vector<std::string> excludes);

// True when the scan is to skip the path. Local and remote paths alike; a folder's path ends in
// its separator. In folder mode, inclusion selects listing (true) or descending (false).
bool IsFilteredOut(std::string_view path, const PathFilterLists& lists, bool isFolder,
                   bool inclusion);

}  // namespace quillav
