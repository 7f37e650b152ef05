#pragma once

#include <string>
#include <vector>

namespace quillav {

class FtpSession;

// One entry of a remote folder as the assistant's trees show it. `hasContent` (folders only)
// tells whether opening the folder will show something, so the tree offers to open it.
struct RemoteLevelEntry {
    std::string name;
    bool folder = false;
    bool hasContent = false;
};

// The level of the backup tree: the folders, then the files of `folder`, each group sorted
// without regard to case (names that differ only in case both stay). ".", "..", names with a
// "/" and entries that are neither file nor folder (links) are left out. A folder has content
// when its own listing shows an entry, or when it cannot be entered or listed (opening it tells
// more). Empty when `folder` cannot be entered; a failed listing of `folder` itself throws.
std::vector<RemoteLevelEntry> LoadBackupLevel(FtpSession& session, const std::string& folder);

// The level of the synchronisation folder tree: the folders of `folder` only, sorted the same
// way; `hasContent` tells whether a folder has subfolders of its own (or could not be tested).
std::vector<RemoteLevelEntry> LoadFolderLevel(FtpSession& session, const std::string& folder);

// A child's remote path: the folder, a "/" unless it ends with one, and the name.
std::string ChildPath(const std::string& folder, const std::string& name);

}  // namespace quillav
