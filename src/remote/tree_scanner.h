#pragma once

#include <string>
#include <vector>

#include "remote/path_filter.h"
#include "remote/path_sets.h"

namespace quillav {

class FtpSession;
class RunView;
struct RunState;

// What a scan reports to and checks with while it walks: the run's cancel flag and report
// lines, the view that shows the folder being read, and the session it keeps alive and lists
// remote folders with.
struct ScanContext {
    RunState& state;
    RunView& view;
    FtpSession& session;
};

// How many levels below its start folder a scan enters. A server whose every folder holds a
// subfolder (or a link loop shown as folders) would lead the scan on until the stack ends; real
// trees stay far above, and a local path of that depth is near the system's length limit. A
// folder one level deeper is reported like an unreadable one and not entered.
inline constexpr int kMaxScanDepth = 256;

// Adds the files and (when recursive) the folders below a local folder ("/"-terminated) that
// the filters let through. Hidden files count like any other. A symbolic link is listed as a
// file and never followed, so a link to a folder cannot lead the scan in a circle. A folder
// that cannot be read adds nothing and reports nothing; one beyond kMaxScanDepth is reported.
// Ends at once when the run is cancelled.
void ScanLocalFolder(const std::string& folder, const PathFilterLists& filters, bool recursive,
                     LocalPathSet& files, LocalPathSet& folders, ScanContext& context);

// Adds the files of a remote folder (a "/" is appended when missing) and, when recursive, of
// its subfolders, each folder's files in one block sorted without regard to case. Folders go
// to `folders` when given; subfolders that could not be read fully go to `errors` with a report
// line. True when this folder was entered and its listing read completely without
// cancellation; a listing with lines the client could not read counts as incomplete, although
// the entries it could read are taken.
bool ScanRemoteFolder(std::string folder, bool recursive, std::vector<std::string>& files,
                      RemotePathSet* folders, RemotePathSet& errors, const PathFilterLists& filters,
                      ScanContext& context);

}  // namespace quillav
