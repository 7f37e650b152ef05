#pragma once

#include <string>

#include "logging/run_frame.h"

namespace quillav {

class FtpSession;

// Runs the stored backup task to its end inside the run frame: log-in, selection, downloads,
// and the archive (written, verified, then put in place). Nothing is raised to the caller; the
// report and the event log tell how it went, the result in short.
RunOutcome RunBackupTask(RunContext& context, FtpSession& session, const std::string& taskName);

}  // namespace quillav
