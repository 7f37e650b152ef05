/*
 * Decides which local entry stands for a remote path when downloading to a case-sensitive file
 * system. ClaimLocalEntry first takes an exact match off the list. Failing that, it collects the
 * run of entries that compare equal without regard to case, using the set's folded ordering. It
 * renames the single variant on disk only when it has no counterpart of its own and the target
 * name is free. RebaseLocalEntries then moves everything listed below a renamed folder to the new
 * prefix. The helpers strip a folder's trailing "/" because the system calls take plain names.
 */
#include "sync/local_case.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <string_view>
#include <vector>

#include "platform/ascii_case.h"

namespace quillav {
namespace {

// The first entry whose folded form is not below `folded`. Among names that fold alike the
// all-upper-case one sorts first in the set's byte tie-break, so that is where the run starts.
LocalPathSet::iterator FirstFoldedFrom(LocalPathSet& list, const std::string& key) {
    return list.lower_bound(AsciiUppered(key));
}

// A case-insensitive prefix test; RebaseLocalEntries uses it to bound its walk over the folded
// run.
bool StartsFolded(std::string_view path, std::string_view prefix) {
    return path.size() >= prefix.size() &&
           CompareFolded(path.substr(0, prefix.size()), prefix) == 0;
}

bool ExistsOnDisk(const std::string& path) {
    std::string name = path;
    // The size check keeps a lone "/" intact.
    if (name.size() > 1 && name.back() == '/') {
        name.pop_back();
    }
    struct stat status {};
    // lstat does not follow a symlink, so a link at the target name counts as existing even when
    // it points nowhere.
    return ::lstat(name.c_str(), &status) == 0;
}

bool RenameOnDisk(std::string from, std::string to) {
    // `from` and `to` compare equal without regard to case, so they have the same length and both
    // end in "/" or neither does.
    if (from.size() > 1 && from.back() == '/') {
        from.pop_back();
        to.pop_back();
    }
    // never over an entry that appeared meanwhile
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

}  // namespace

LocalClaim ClaimLocalEntry(LocalPathSet& list, const std::string& target,
                           const std::function<bool(const std::string&)>& serverHolds) {
    // The exact name found: no rename, and the entry leaves the list as matched.
    if (list.erase(target) > 0) {
        return {true, std::nullopt};
    }
    std::vector<LocalPathSet::iterator> variants;
    for (auto it = FirstFoldedFrom(list, target);
         it != list.end() && CompareFolded(*it, target) == 0; ++it) {
        variants.push_back(it);
    }
    // Example: the list holds "/l/Docs/" only, the target is "/l/docs/", the server has no "Docs"
    // folder and nothing exists at "/l/docs". Only then is the rename tried. Two variants, a
    // server counterpart or an occupied target all give an empty claim.
    if (variants.size() != 1 || serverHolds(*variants.front()) || ExistsOnDisk(target)) {
        return {};
    }
    const std::string former = *variants.front();
    // A failed rename leaves the list and the disk as they were, so the target is made anew.
    if (!RenameOnDisk(former, target)) {
        return {};
    }
    // The iterator collected above is still valid; only the renamed entry leaves the list.
    list.erase(variants.front());
    return {true, former};
}

void RebaseLocalEntries(LocalPathSet& list, const std::string& from, const std::string& to) {
    std::vector<std::string> moved;
    // The walk covers every entry whose start folds equal to `from`. Only those with a byte-exact
    // prefix are moved, so entries under another case variant stay.
    for (auto it = FirstFoldedFrom(list, from); it != list.end() && StartsFolded(*it, from);) {
        // Example: from "/l/Docs/", to "/l/docs/": "/l/Docs/a.txt" becomes "/l/docs/a.txt", while
        // "/l/DOCS/b.txt" is passed over.
        if (it->compare(0, from.size(), from) == 0) {
            moved.push_back(to + it->substr(from.size()));
            it = list.erase(it);
        } else {
            ++it;
        }
    }
    // New names are inserted after the walk so they never land inside the range being erased.
    list.insert(moved.begin(), moved.end());
}

}  // namespace quillav
