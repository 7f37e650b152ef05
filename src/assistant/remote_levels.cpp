/*
 * Lists one level of a remote folder for the assistant's trees. For each listed folder it also
 * probes the content by entering and listing that folder, so one level costs one listing plus one
 * per subfolder. Every probe leaves the session in a different folder. The listing and the probes
 * apply the same filter, and files are included only for the backup tree.
 */
#include "assistant/remote_levels.h"

#include <algorithm>
#include <exception>

#include "remote/ftp_session.h"
#include "store/task_records.h"

namespace quillav {
namespace {

bool Shown(const ListingItem& item) {
    return item.fileName != "." && item.fileName != ".." && !item.fileName.empty() &&
           item.fileName.find('/') == std::string::npos &&
           (item.itemType == ListingItemType::Directory || item.itemType == ListingItemType::File);
}

// The shown entries of a folder, folders first; nothing when it cannot be entered.
std::vector<RemoteLevelEntry> ListShown(FtpSession& session, const std::string& folder,
                                        bool withFiles) {
    std::vector<RemoteLevelEntry> entries;
    if (!session.EnterFolder(folder)) {
        return entries;
    }
    // The listing is of the folder just entered. A failure of List is not caught here, so it
    // propagates out of LoadLevel.
    for (const ListingItem& item : session.Client().List().items) {
        const bool isFolder = item.itemType == ListingItemType::Directory;
        if (Shown(item) && (isFolder || withFiles)) {
            entries.push_back({item.fileName, isFolder, false});
        }
    }
    // Folders come before files, and each group is ordered by case-insensitive name. The stable
    // sort keeps names that differ only in case, such as "Doc" and "doc", in the order the server
    // listed them.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        if (a.folder != b.folder) {
            return a.folder;
        }
        return CaseInsensitiveLess{}(a.name, b.name);
    });
    return entries;
}

// Whether opening a folder shows anything: a folder that cannot be entered or listed counts
// as having content, so the user may still try.
bool LooksFilled(FtpSession& session, const std::string& path, bool withFiles) {
    // Any exception during the probe also counts as content, so one unreadable subfolder does not
    // fail the whole level.
    try {
        if (!session.EnterFolder(path)) {
            return true;
        }
        for (const ListingItem& item : session.Client().List().items) {
            if (Shown(item) && (withFiles || item.itemType == ListingItemType::Directory)) {
                return true;
            }
        }
        return false;
    } catch (const std::exception&) {
        return true;
    }
}

std::vector<RemoteLevelEntry> LoadLevel(FtpSession& session, const std::string& folder,
                                        bool withFiles) {
    std::vector<RemoteLevelEntry> entries = ListShown(session, folder, withFiles);
    for (RemoteLevelEntry& entry : entries) {
        // Files are never probed, so their hasContent stays false.
        if (entry.folder) {
            entry.hasContent = LooksFilled(session, ChildPath(folder, entry.name), withFiles);
        }
    }
    return entries;
}

}  // namespace

std::string ChildPath(const std::string& folder, const std::string& name) {
    // For example, "/data" with "x" gives "/data/x", "/" with "x" gives "/x", and an empty folder
    // with "x" also gives "/x".
    return folder.empty() || folder.back() != '/' ? folder + "/" + name : folder + name;
}

std::vector<RemoteLevelEntry> LoadBackupLevel(FtpSession& session, const std::string& folder) {
    return LoadLevel(session, folder, true);
}

std::vector<RemoteLevelEntry> LoadFolderLevel(FtpSession& session, const std::string& folder) {
    return LoadLevel(session, folder, false);
}

}  // namespace quillav
