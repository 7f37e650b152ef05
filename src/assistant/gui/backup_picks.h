#pragma once

#include <set>
#include <string>

#include "store/task_records.h"

namespace quillav {

// Remote paths sorted without regard to case; a path equal to one present but for case is
// not added again.
using PickList = std::set<std::string, CaseInsensitiveLess>;

// The picks of the backup tree: collected from the tree, and set aside for nodes the tree
// does not show yet (the stored picks of an edited task, or the picks kept while the user went
// back to step 1).
struct BackupPicks {
    PickList files;
    PickList folders;
    PickList tempFiles;
    PickList tempFolders;
    void Clear();
};

// Whether an entry begins with `prefix` (without regard to case), and removing all such.
bool AnyBelow(const PickList& list, const std::string& prefix);
void RemoveBelow(PickList& list, const std::string& prefix);

}  // namespace quillav
