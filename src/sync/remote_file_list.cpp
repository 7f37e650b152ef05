/*
 * Keeps the scanned remote files in scan order, with a hash index for exact look-up and a removal
 * flag per entry instead of erasing. Count tracks the entries not yet removed.
 */
#include "sync/remote_file_list.h"

#include <utility>

namespace quillav {

RemoteFileList::RemoteFileList(std::vector<std::string> scanned)
    : paths_(std::move(scanned)), removed_(paths_.size(), false) {
    index_.reserve(paths_.size());
    for (std::size_t i = 0; i < paths_.size(); ++i) {
        // emplace keeps the first index of a repeated path, and the later copy is marked removed
        // at once. ["a","b","a"] gives a count of 2 and Remaining ["a","b"].
        if (!index_.emplace(paths_[i], i).second) {
            removed_[i] = true;  // a repeated path stands for the first one
        }
    }
    count_ = index_.size();
}

bool RemoteFileList::Holds(const std::string& path) const {
    const auto found = index_.find(path);
    return found != index_.end() && !removed_[found->second];
}

bool RemoteFileList::Remove(const std::string& path) {
    const auto found = index_.find(path);
    // A second removal of the same path returns false and leaves the count alone.
    if (found == index_.end() || removed_[found->second]) {
        return false;
    }
    removed_[found->second] = true;
    --count_;
    return true;
}

std::vector<std::string> RemoteFileList::Remaining() const {
    std::vector<std::string> remaining;
    // count_ is exactly the number of unremoved entries, so this reserve fits.
    remaining.reserve(count_);
    for (std::size_t i = 0; i < paths_.size(); ++i) {
        if (!removed_[i]) {
            remaining.push_back(paths_[i]);
        }
    }
    return remaining;
}

}  // namespace quillav
