/*
 * Maps paths between the local and remote roots. FormSyncRoots makes both roots end in "/".
 * RemotePathOf swaps the local root prefix for the remote one. LocalPathOf does the reverse, but
 * first checks every part of the remote relative path so that no server name can leave the local
 * root.
 */
#include "sync/sync_paths.h"

#include <algorithm>
#include <string_view>

namespace quillav {
namespace {

std::string WithTrailing(std::string path, char separator) {
    // An empty value becomes "/".
    if (path.empty() || path.back() != separator) {
        path += separator;
    }
    return path;
}

bool IsSafePart(std::string_view part) {
    // The two-character string_view includes the NUL byte; a plain C string would end before it
    // and never match it.
    return !part.empty() && part != "." && part != ".." &&
           part.find_first_of(std::string_view("\\\0", 2)) == std::string_view::npos;
}

// Every "/"-separated part of a relative path is a plain name; a folder's trailing "/" is
// allowed, nothing else may be empty.
bool IsSafeRelativePath(std::string_view relative) {
    // Only one trailing "/" is dropped, so "a//" still fails on its empty last part.
    if (!relative.empty() && relative.back() == '/') {
        relative.remove_suffix(1);
    }
    // An empty relative path is the root itself.
    if (relative.empty()) {
        return true;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = relative.find('/', start);
        // When no "/" follows, `end` is npos and substr takes the rest. "a/../b" fails at "..".
        if (!IsSafePart(relative.substr(start, end - start))) {
            return false;
        }
        if (end == std::string_view::npos) {
            return true;
        }
        start = end + 1;
    }
}

}  // namespace

SyncRoots FormSyncRoots(const std::string& localDir, const std::string& ftpDir) {
    return SyncRoots{WithTrailing(localDir, '/'), WithTrailing(ftpDir, '/')};
}

std::string RemotePathOf(const SyncRoots& roots, const std::string& localPath) {
    // The local root is cut off by length. With local root "/l/" and remote root "/r/", "/l/x/"
    // becomes "/r/x/", and the root itself maps to "/r/".
    return roots.remote + localPath.substr(std::min(roots.local.size(), localPath.size()));
}

std::optional<std::string> LocalPathOf(const SyncRoots& roots, const std::string& remotePath) {
    // A path outside the remote root has no local counterpart.
    if (remotePath.compare(0, roots.remote.size(), roots.remote) != 0) {
        return std::nullopt;
    }
    const std::string_view relative = std::string_view(remotePath).substr(roots.remote.size());
    if (!IsSafeRelativePath(relative)) {
        return std::nullopt;
    }
    return roots.local + std::string(relative);
}

}  // namespace quillav
