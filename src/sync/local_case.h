#pragma once

#include <functional>
#include <optional>
#include <string>

#include "remote/path_sets.h"

namespace quillav {

// How a download finds the local entry that stands for a remote one. The server's letter case
// wins, but on Linux names that differ only in case are different files, so:
// - an entry listed with exactly the target's name is that entry;
// - otherwise one entry that differs only in case is renamed to the target's name, but only
//   when that cannot hurt: it is the only such entry, the server does not hold its name as
//   well (then it has a counterpart of its own), and nothing exists at the target's name;
// - in every other case nothing is merged, renamed or deleted: the target is made anew and the
//   other entries stay surplus like any local entry the server lacks.
struct LocalClaim {
    bool found = false;                      // an entry stands for the target and left the list
    std::optional<std::string> renamedFrom;  // the entry's former path when it was renamed
};

// `serverHolds` tells whether the server holds the remote counterpart of a local path.
LocalClaim ClaimLocalEntry(LocalPathSet& list, const std::string& target,
                           const std::function<bool(const std::string&)>& serverHolds);

// After a folder was renamed: every entry below `from` (a "/"-terminated folder path) gets the
// prefix `to` instead.
void RebaseLocalEntries(LocalPathSet& list, const std::string& from, const std::string& to);

}  // namespace quillav
