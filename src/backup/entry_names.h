#pragma once

#include <optional>
#include <string>

namespace quillav {

// The archive entry name of a remote path: the path without its leading "/", with "/" between
// folders; a folder's name ends in "/", and the root's is empty. nullopt for a name the server
// or the task could use to reach outside the archive's folder when it is unpacked: a ".." part,
// an absolute name (a second leading "/"), or a backslash, which unpackers on Windows take for
// a separator.
std::optional<std::string> EntryNameOf(const std::string& remotePath);

}  // namespace quillav
