#pragma once

#include "shell/program_options.h"

namespace quillav {

class FtpSession;

// Gives the session the options that hold for every run: port, time-out and proxy.
void ApplyProgramOptions(FtpSession& session, const ProgramOptions& options);

}  // namespace quillav
