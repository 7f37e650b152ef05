#pragma once

#include <optional>
#include <string>

namespace quillav {

// The archive entry name of a remote path: the path without its leading "/", with "/" between
// folders; a folder's name ends in "/", and the root's is empty. Entry names are UTF-8 (and
// flagged so): a path that is not UTF-8 is read as Windows-1252, which also covers ISO-8859-1's
// letters, so that every unpacker shows "Grüße.txt" and an update finds the entry again.
// nullopt for a name the server or the task could use to reach outside the archive's folder
// when it is unpacked: a ".." part, an absolute name (a second leading "/"), a backslash, which
// unpackers on Windows take for a separator, or a NUL, which would cut the name short.
std::optional<std::string> EntryNameOf(const std::string& remotePath);

}  // namespace quillav
