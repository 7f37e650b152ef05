/*
 * Maps a remote path to a UTF-8 archive entry name, or refuses the path when the name could reach
 * outside the unpack folder.
 */
#include "backup/entry_names.h"

#include <string_view>

#include "platform/windows1252.h"

namespace quillav {
namespace {

bool HasParentPart(std::string_view name) {
    std::size_t start = 0;
    // The <= also checks the part after a trailing "/": for "a/.." the parts "a" and ".." are
    // seen, and the second returns true.
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        if (name.substr(start, end - start) == "..") {
            return true;
        }
        start = end + 1;
    }
    return false;
}

}  // namespace

std::optional<std::string> EntryNameOf(const std::string& remotePath) {
    std::string_view name = remotePath;
    if (!name.empty() && name.front() == '/') {
        name.remove_prefix(1);
    }
    if ((!name.empty() && name.front() == '/') ||
        name.find_first_of(std::string_view("\\\0", 2)) != std::string_view::npos ||
        HasParentPart(name)) {
        return std::nullopt;
    }
    return IsUtf8(name) ? std::string(name) : Windows1252ToUtf8(name);
}

}  // namespace quillav
