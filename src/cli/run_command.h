#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace quillav::cli {

// quillav-cli run sync|backup NAME: runs a stored task headless, with the same options,
// report, event log and run times as the window. Exit codes: 0 success, 1 the run had errors,
// 2 usage, 3 cancelled, aborted, log-in failed, or the task is already running elsewhere.
int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace quillav::cli
