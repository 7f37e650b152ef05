/*
 * Decides whether a scan skips a path, using include and exclude patterns. PreparePathFilterLists
 * normalises each pattern once and works out its shapes: plain substring, tree, folder files,
 * stem, folder extension and extension. IsFilteredOut normalises the path once into a TestedPath
 * and applies either the file rules or the folder rules to the prepared lists. For a file, a plain
 * include wins outright; otherwise some include must match and no exclude may. For a folder, a
 * tree or plain exclude skips it; when listing, an include with a folder star must also reach it.
 */
#include "remote/path_filter.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/ascii_case.h"

namespace quillav {
namespace {

constexpr std::string_view kFolderStar = "\\*";
constexpr std::string_view kFolderFiles = "\\*.*";
constexpr std::string_view kFolderStarDot = "\\*.";
constexpr std::string_view kDotStar = ".*";
constexpr std::string_view kAllFiles = "*.*";

// Patterns and paths alike, so that both separators and both cases of A to Z compare equal.
std::string Normalise(std::string text) {
    for (char& c : text) {
        c = c == '/' ? '\\' : AsciiLower(c);
    }
    return text;
}

// An empty part is contained nowhere, so an empty pattern matches nothing.
bool Contains(std::string_view text, std::string_view part) {
    return !part.empty() && text.find(part) != std::string_view::npos;
}

std::string_view FileNameOf(std::string_view text) {
    // A colon also ends the folder part, so "c:name" gives "name", and a folder path ending in its
    // separator gives an empty name.
    const auto separator = text.find_last_of("\\:");
    return separator == std::string_view::npos ? text : text.substr(separator + 1);
}

std::string_view ExtensionOf(std::string_view text) {
    const std::string_view name = FileNameOf(text);
    // Only the last dot counts, so "a.tar.gz" gives ".gz". A name without a dot gives an empty
    // extension, which never equals the suffixes PreparePattern cuts, since each of those begins
    // with a dot.
    const auto dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view{} : name.substr(dot);
}

// Every occurrence, left to right, not overlapping; an empty search text replaces nothing.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    if (from.empty()) {
        return std::string(text);
    }
    std::string result;
    std::size_t start = 0;
    // Searching resumes after the replaced part, so replacing "aa" in "aaa" makes one replacement
    // and leaves the last "a".
    for (auto hit = text.find(from); hit != std::string_view::npos; hit = text.find(from, start)) {
        result.append(text.substr(start, hit - start));
        result.append(to);
        start = hit + from.size();
    }
    result.append(text.substr(start));
    return result;
}

PathPattern PreparePattern(std::string stored) {
    PathPattern p;
    p.text = Normalise(std::move(stored));
    const std::string_view text = p.text;
    p.plain = text.find('*') == std::string_view::npos;
    const auto folderStar = text.find(kFolderStar);
    p.hasFolderStar = folderStar != std::string_view::npos;
    // Only the first \* is checked: "\a\*" is a tree, but "\a\*.txt" is not, because more follows
    // it.
    p.tree = p.hasFolderStar && folderStar + kFolderStar.size() == text.size();
    p.folderFiles = text.find(kFolderFiles) != std::string_view::npos;
    const auto dotStar = text.find(kDotStar);
    p.stem = dotStar != std::string_view::npos;
    const auto folderStarDot = text.find(kFolderStarDot);
    // Any pattern with .* is a stem and so never a folder extension; "\a\*.*" therefore counts as
    // both folder files and stem.
    p.folderExtension = folderStarDot != std::string_view::npos && !p.stem;
    p.extension = text.starts_with("*.");
    if (p.tree) {
        // Drops only the asterisk, so "c:\data\*" gives "c:\data\", and the tree test becomes a
        // substring test that hits that folder and everything below it.
        p.treePrefix = text.substr(0, text.size() - 1);
    }
    if (p.stem) {
        // Keeps up to and including the dot, so "\docs\report.*" gives "\docs\report.", which that
        // name with any extension contains.
        p.stemPrefix = text.substr(0, dotStar + 1);
    }
    if (p.folderExtension) {
        // For "c:\x\*.txt" this gives the prefix "c:\x\", the suffix ".txt" and the file name
        // "*.txt".
        p.folderPrefix = text.substr(0, folderStarDot + 1);
        p.folderSuffix = text.substr(folderStarDot + 2);
        p.fileName = FileNameOf(text);
    }
    if (p.extension) {
        // For "*.txt" the suffix is ".txt", which is compared whole with the path's last
        // extension.
        p.extensionSuffix = text.substr(1);
    }
    return p;
}

std::vector<PathPattern> PrepareList(std::vector<std::string> stored) {
    std::vector<PathPattern> prepared;
    prepared.reserve(stored.size());
    for (auto& pattern : stored) {
        prepared.push_back(PreparePattern(std::move(pattern)));
    }
    return prepared;
}

// The path under test, normalised once per call; the two "*.*" forms are built only when a
// folder-files pattern asks for them.
class TestedPath {
  public:
    explicit TestedPath(std::string_view path)
        : text_(Normalise(std::string(path))),
          fileName_(FileNameOf(text_)),
          extension_(ExtensionOf(text_)) {}
    // fileName_ and extension_ are views into text_; a copy's views would still point into the
    // original's string, so copying is deleted.
    TestedPath(const TestedPath&) = delete;
    TestedPath& operator=(const TestedPath&) = delete;

    std::string_view Text() const { return text_; }
    std::string_view FileName() const { return fileName_; }
    std::string_view Extension() const { return extension_; }

    // The path with every occurrence of its file name replaced by *.*.
    std::string_view AsFolderFiles() const {
        // Built on first use and then kept, so all folder-files patterns tested against one path
        // share a single replacement.
        if (!asFolderFiles_) {
            // For "c:\x\a.txt" the name "a.txt" becomes "*.*", giving "c:\x\*.*", which contains a
            // pattern such as "\x\*.*".
            asFolderFiles_ = ReplaceAll(text_, fileName_, kAllFiles);
        }
        return *asFolderFiles_;
    }

    // The folder's path followed by *.*.
    std::string_view AsFolderContents() const {
        if (!asFolderContents_) {
            // Used for folder paths, which end in their separator: "c:\x\" gives "c:\x\*.*".
            asFolderContents_ = text_ + std::string(kAllFiles);
        }
        return *asFolderContents_;
    }

  private:
    std::string text_;
    std::string_view fileName_;
    std::string_view extension_;
    mutable std::optional<std::string> asFolderFiles_;
    mutable std::optional<std::string> asFolderContents_;
};

bool TreeTest(const PathPattern& p, const TestedPath& path) {
    return Contains(path.Text(), p.treePrefix);
}

bool FolderExtensionTest(const PathPattern& p, const TestedPath& path) {
    // The extension must match exactly and the folder prefix must occur in the path. The pattern,
    // with the path's own file name swapped in for its wildcard name, must also occur:
    // "c:\x\*.txt" tested against "c:\x\a.txt" looks for "c:\x\a.txt".
    return path.Extension() == p.folderSuffix && Contains(path.Text(), p.folderPrefix) &&
           Contains(path.Text(), ReplaceAll(p.text, p.fileName, path.FileName()));
}

// The tests for inclusions and exclusions in file mode, in their fixed order.
bool PatternGroupTest(const PathPattern& p, const TestedPath& path) {
    if (p.hasFolderStar) {
        // A folder-files pattern is compared with the path rewritten to *.*; any other folder-star
        // pattern counts only as a tree.
        if (p.folderFiles ? Contains(path.AsFolderFiles(), p.text) : p.tree && TreeTest(p, path)) {
            return true;
        }
    }
    // Stem and folder extension exclude each other by construction, so at most one of these two
    // tests runs.
    if (p.stem ? Contains(path.Text(), p.stemPrefix)
               : p.folderExtension && FolderExtensionTest(p, path)) {
        return true;
    }
    // Last test: a pattern beginning with *. matches any path whose last extension equals its
    // suffix.
    return p.extension && path.Extension() == p.extensionSuffix;
}

bool FileFilteredOut(const TestedPath& path, const PathFilterLists& lists) {
    for (const auto& p : lists.includes) {
        if (p.plain && Contains(path.Text(), p.text)) {
            return false;  // a plain inclusion overrides every exclusion
        }
    }
    // includesEverything lets every file past the inclusion step without testing patterns;
    // exclusions still apply after it.
    const bool included =
        lists.includesEverything ||
        std::any_of(lists.includes.begin(), lists.includes.end(),
                    [&path](const PathPattern& p) { return PatternGroupTest(p, path); });
    if (!included) {
        return true;
    }
    // Exclusions test plain substrings as well as the shaped patterns, and a single hit skips the
    // file.
    return std::any_of(lists.excludes.begin(), lists.excludes.end(), [&path](const PathPattern& p) {
        return (p.plain && Contains(path.Text(), p.text)) || PatternGroupTest(p, path);
    });
}

bool FolderFilteredOut(const TestedPath& path, const PathFilterLists& lists, bool inclusion) {
    // Only tree and plain exclusions skip a folder; the other shapes of exclusion act on files
    // only.
    for (const auto& p : lists.excludes) {
        if ((p.tree && TreeTest(p, path)) || (p.plain && Contains(path.Text(), p.text))) {
            return true;
        }
    }
    // When descending, only exclusions count, and includes never stop the walk.
    if (!inclusion || lists.includesEverything) {
        return false;
    }
    for (const auto& p : lists.includes) {
        if (!p.hasFolderStar) {
            continue;
        }
        // When listing, a folder is kept only if a folder-star include reaches it; with no such
        // include, every folder is skipped here.
        if (p.folderFiles ? Contains(path.AsFolderContents(), p.text)
                          : p.tree && TreeTest(p, path)) {
            return false;
        }
    }
    return true;
}

}  // namespace

PathFilterLists PreparePathFilterLists(std::vector<std::string> includes,
                                       std::vector<std::string> excludes) {
    PathFilterLists lists;
    lists.includes = PrepareList(std::move(includes));
    lists.excludes = PrepareList(std::move(excludes));
    // Compared after normalising. A bare "*" has no shape that PatternGroupTest matches, so this
    // flag is what lets it include everything.
    lists.includesEverything =
        std::any_of(lists.includes.begin(), lists.includes.end(),
                    [](const PathPattern& p) { return p.text == kAllFiles || p.text == "*"; });
    return lists;
}

bool IsFilteredOut(std::string_view path, const PathFilterLists& lists, bool isFolder,
                   bool inclusion) {
    // Normalised once here, and shared by every pattern test of this call.
    const TestedPath tested(path);
    return isFolder ? FolderFilteredOut(tested, lists, inclusion) : FileFilteredOut(tested, lists);
}

}  // namespace quillav
