#pragma once

#include <set>
#include <string>

#include "remote/path_filter.h"
#include "remote/path_sets.h"
#include "sync/remote_file_list.h"
#include "sync/sync_paths.h"

namespace quillav {

class FtpSession;
class RunView;
struct RunState;

// What the task says the run is to do.
struct SyncSettings {
    SyncRoots roots;
    bool upload = true;
    bool recursive = true;
    bool skipEqualDates = true;
    bool deleteFiles = false;
};

// The working state of one synchronisation run, shared by its passes. The target side's lists
// shrink while the passes match source entries; what stays is surplus.
struct SyncJob {
    SyncJob(RunState& runState, RunView& runView, FtpSession& ftpSession, std::string task,
            SyncSettings taskSettings, PathFilterLists filterLists);

    RunState& state;
    RunView& view;
    FtpSession& session;
    std::string taskName;
    SyncSettings settings;
    PathFilterLists filters;

    LocalPathSet localFiles;
    LocalPathSet localFolders;
    RemoteFileList remoteFiles;
    RemotePathSet remoteFolders;
    RemotePathSet unreadableFolders;
    // Upload: the remote paths of every local entry, without regard to case, so that on a
    // server that ignores case an entry just written under the local name is never taken for
    // surplus.
    std::set<std::string, FoldedLess> sourceRemotePaths;
    // Remote folders this run created: they held nothing, so a file there needs no look-up
    // before its upload.
    RemotePathSet createdFolders;

    bool loginFailed = false;

    // Takes a file off the target side's list: the run has dealt with it.
    void ForgetTargetFile(const std::string& path);

    bool Cancelled() const;
    // Lets the window's messages through once (where a cancel click arrives).
    void LetMessagesThrough();
};

}  // namespace quillav
