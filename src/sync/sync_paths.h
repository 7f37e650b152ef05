#pragma once

#include <optional>
#include <string>

namespace quillav {

// The two roots of a synchronisation: a local folder ending in "/" and a remote folder ending
// in "/". Every path of the run lies below one of them.
struct SyncRoots {
    std::string local;
    std::string remote;
};

// The stored folder values with their separator appended when missing.
SyncRoots FormSyncRoots(const std::string& localDir, const std::string& ftpDir);

// The remote path of a local path below the local root (the root itself maps to the remote
// root; a folder keeps its trailing "/").
std::string RemotePathOf(const SyncRoots& roots, const std::string& localPath);

// The local path of a remote path below the remote root, or nullopt when the remote name could
// lead outside the local root: a part that is "." or "..", an empty part, a backslash (a
// separator on Windows) or a NUL. Remote names are the server's input; they are never followed
// out of the root.
std::optional<std::string> LocalPathOf(const SyncRoots& roots, const std::string& remotePath);

}  // namespace quillav
