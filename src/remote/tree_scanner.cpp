#include "remote/tree_scanner.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>

#include "remote/ftp_session.h"
#include "shell/run_state.h"
#include "shell/run_view.h"

namespace quillav {
namespace {

void ShowFolder(ScanContext& context, const std::string& folder) {
    context.view.SetActualText("Ordner \"" + folder + "\" wird gescannt...");
    context.view.ProcessMessages();
}

// Lets the window breathe after an entry; false when the run was cancelled.
bool AfterLocalEntry(ScanContext& context) {
    context.view.ProcessMessages();
    if (context.state.ExecutionCancelled) {
        return false;
    }
    context.session.KeepAlive();
    return true;
}

// Keeps the connection alive before a remote entry; false when the run was cancelled.
bool BeforeRemoteEntry(ScanContext& context) {
    context.session.KeepAlive();
    context.view.ProcessMessages();
    return !context.state.ExecutionCancelled;
}

void ReportUnreadable(ScanContext& context, const std::string& folder) {
    context.state.LogMessages.push_back("Fehler:            Ordnerinhalt von \"" + folder +
                                        "\" konnte nicht gelesen werden");
    context.state.ErrorsOccured = true;
}

struct LocalEntry {
    std::string name;
    bool isFolder;
};

// The entries of a local folder other than "." and "..", hidden ones included; none when it
// cannot be read. Read whole, so that no folder stays open while the scan descends.
std::vector<LocalEntry> ReadLocalFolder(const std::string& folder) {
    std::vector<LocalEntry> entries;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) {
        return entries;
    }
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat status {};
            isFolder = ::lstat((folder + name).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
        }
        entries.push_back({name, isFolder});
    }
    return entries;
}

// What one remote folder's listing contributed.
struct RemoteFolderContents {
    std::vector<std::string> files;
    std::vector<std::string> subfolders;
    bool taken = false;  // a file or a listed subfolder passed the filters
};

// False when the run was cancelled before the listing's end.
bool TakeListing(const DirectoryListing& listing, const std::string& folder, bool recursive,
                 RemotePathSet* folders, const PathFilterLists& filters, ScanContext& context,
                 RemoteFolderContents& contents) {
    for (const ListingItem& item : listing.items) {
        if (!BeforeRemoteEntry(context)) {
            return false;
        }
        const std::string& name = item.fileName;
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
            continue;
        }
        if (item.itemType == ListingItemType::Directory) {
            if (!recursive) {
                continue;
            }
            const std::string path = folder + name + '/';
            contents.subfolders.push_back(path);
            if (!IsFilteredOut(path, filters, true, true)) {
                if (folders != nullptr) {
                    folders->insert(path);
                }
                contents.taken = true;
            }
        } else {
            const std::string path = folder + name;
            if (!IsFilteredOut(path, filters, false, true)) {
                contents.files.push_back(path);
                contents.taken = true;
            }
        }
    }
    return true;
}

bool ScanRemoteTree(std::string folder, int depth, bool recursive, std::vector<std::string>& files,
                    RemotePathSet* folders, RemotePathSet& errors, const PathFilterLists& filters,
                    ScanContext& context);

// Scans the subfolders (of a folder at depth) one by one; one that cannot be read or lies too
// deep is reported and kept from harm through the error list, and its siblings still get
// scanned. False when the run was cancelled.
bool ScanSubfolders(const std::vector<std::string>& subfolders, int depth,
                    std::vector<std::string>& files, RemotePathSet* folders, RemotePathSet& errors,
                    const PathFilterLists& filters, ScanContext& context) {
    for (const std::string& subfolder : subfolders) {
        if (!BeforeRemoteEntry(context)) {
            return false;
        }
        if (IsFilteredOut(subfolder, filters, true, false)) {
            continue;
        }
        const bool read =
            depth < kMaxScanDepth &&
            ScanRemoteTree(subfolder, depth + 1, true, files, folders, errors, filters, context);
        if (!read && !context.state.ExecutionCancelled) {
            ReportUnreadable(context, subfolder);
            errors.insert(subfolder);
        }
    }
    return true;
}

bool ScanRemoteTree(std::string folder, int depth, bool recursive, std::vector<std::string>& files,
                    RemotePathSet* folders, RemotePathSet& errors, const PathFilterLists& filters,
                    ScanContext& context) {
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    ShowFolder(context, folder);
    try {
        if (!context.session.EnterFolder(folder)) {
            return false;
        }
        RemoteFolderContents here;
        bool result = false;
        {
            // Gone before the scan descends, so that each level keeps only its own results.
            const DirectoryListing listing = context.session.Client().List();
            result = TakeListing(listing, folder, recursive, folders, filters, context, here);
            // a listing with unreadable lines is not the whole folder: report it, keep what it
            // gave
            result = result && listing.unparsedLines.empty();
        }
        std::stable_sort(here.files.begin(), here.files.end(), FoldedLess());
        files.insert(files.end(), here.files.begin(), here.files.end());
        if (recursive) {
            std::stable_sort(here.subfolders.begin(), here.subfolders.end(), FoldedLess());
            if (!ScanSubfolders(here.subfolders, depth, files, folders, errors, filters, context)) {
                result = false;
            }
            if (folders != nullptr && !here.taken) {
                folders->insert(folder);
            }
        }
        return result;
    } catch (const std::exception&) {
        return false;
    }
}

void ScanLocalTree(const std::string& folder, int depth, const PathFilterLists& filters,
                   bool recursive, LocalPathSet& files, LocalPathSet& folders,
                   ScanContext& context) {
    ShowFolder(context, folder);
    for (const LocalEntry& entry : ReadLocalFolder(folder)) {
        if (!entry.isFolder) {
            const std::string path = folder + entry.name;
            if (!IsFilteredOut(path, filters, false, true)) {
                files.insert(path);
            }
        } else if (recursive) {
            const std::string path = folder + entry.name + '/';
            if (!IsFilteredOut(path, filters, true, true)) {
                folders.insert(path);
            }
        }
        if (!AfterLocalEntry(context)) {
            return;
        }
    }
    if (!recursive) {
        return;
    }
    for (const LocalEntry& entry : ReadLocalFolder(folder)) {
        const std::string path = folder + entry.name + '/';
        if (entry.isFolder && !IsFilteredOut(path, filters, true, false)) {
            if (depth < kMaxScanDepth) {
                ScanLocalTree(path, depth + 1, filters, recursive, files, folders, context);
            } else {
                ReportUnreadable(context, path);
            }
        }
        if (!AfterLocalEntry(context)) {
            return;
        }
    }
}

}  // namespace

void ScanLocalFolder(const std::string& folder, const PathFilterLists& filters, bool recursive,
                     LocalPathSet& files, LocalPathSet& folders, ScanContext& context) {
    ScanLocalTree(folder, 0, filters, recursive, files, folders, context);
}

bool ScanRemoteFolder(std::string folder, bool recursive, std::vector<std::string>& files,
                      RemotePathSet* folders, RemotePathSet& errors, const PathFilterLists& filters,
                      ScanContext& context) {
    return ScanRemoteTree(std::move(folder), 0, recursive, files, folders, errors, filters,
                          context);
}

}  // namespace quillav
