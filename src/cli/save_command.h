#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace quillav::cli {

// quillav-cli save [--overwrite] [--edit NAME] [--password-stdin] FILE
// Stores the task a task file describes through the same saving as the assistant. Returns the
// exit code: 0 saved, 1 not saved (a check, a clash without --overwrite, the store), 2 usage or
// a task file that cannot be read.
int SaveCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                std::ostream& err);

}  // namespace quillav::cli
