#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace quillav {

// The remote files of a run in the scan's order, with exact (case-sensitive) look-up and
// removal in constant time: a removed entry is only marked, so the order of the others stays
// and nothing is moved. Paths are unique (one scan lists each file once).
class RemoteFileList {
  public:
    explicit RemoteFileList(std::vector<std::string> scanned = {});

    bool Holds(const std::string& path) const;
    // False when the path was not (or no longer) held.
    bool Remove(const std::string& path);

    // The entries still held, in scan order.
    std::vector<std::string> Remaining() const;
    std::size_t Count() const { return count_; }
    // Every scanned entry, removed ones included, in scan order.
    const std::vector<std::string>& Scanned() const { return paths_; }

  private:
    std::vector<std::string> paths_;
    std::vector<bool> removed_;
    std::unordered_map<std::string, std::size_t> index_;
    std::size_t count_ = 0;
};

}  // namespace quillav
