#pragma once

#include <string>

#include "logging/run_frame.h"

namespace quillav {

class FtpSession;

// Runs the stored synchronisation task to its end inside the run frame: log-in, both scans,
// the folder structure, the files and (when the task says so) the surplus entries. Nothing is
// raised to the caller; the report and the event log tell how it went, the result in short.
RunOutcome RunSyncTask(RunContext& context, FtpSession& session, const std::string& taskName);

}  // namespace quillav
