#pragma once

namespace quillav {

class FtpSession;
struct ProgramOptions;

// Hands the program options' port, time-out and proxy (when one is used) to a session; they
// take effect with its next ApplyConnection.
void ApplyProgramOptionsTo(FtpSession& session, const ProgramOptions& options);

}  // namespace quillav
