/*
 * Prefix queries over the case-insensitive pick lists. Each query uses lower_bound to find where
 * entries starting with a prefix would begin, then StartsWith checks entries against the prefix,
 * both lowered in ASCII. Clear empties all four lists.
 */
#include "assistant/gui/backup_picks.h"

#include "platform/ascii_case.h"

namespace quillav {
namespace {

bool StartsWith(const std::string& entry, const std::string& prefix) {
    // A shorter entry cannot begin with the prefix; otherwise the compare covers exactly
    // prefix.size() characters of the entry.
    return entry.size() >= prefix.size() &&
           AsciiLowered(std::string_view(entry).substr(0, prefix.size())) == AsciiLowered(prefix);
}

// Entries with the prefix sort together from the first entry not below it.
PickList::const_iterator FirstBelow(const PickList& list, const std::string& prefix) {
    const auto first = list.lower_bound(prefix);
    return first != list.end() && StartsWith(*first, prefix) ? first : list.end();
}

}  // namespace

void BackupPicks::Clear() {
    files.clear();
    folders.clear();
    tempFiles.clear();
    tempFolders.clear();
}

bool AnyBelow(const PickList& list, const std::string& prefix) {
    return FirstBelow(list, prefix) != list.end();
}

void RemoveBelow(PickList& list, const std::string& prefix) {
    auto it = list.lower_bound(prefix);
    while (it != list.end() && StartsWith(*it, prefix)) {
        // erase returns the following entry, so the loop walks the run of prefixed entries and
        // stops at the first entry without the prefix.
        it = list.erase(it);
    }
}

}  // namespace quillav
