#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace quillav::cli {

// quillav-cli options [--password-stdin] [NAME=VALUE ...]: shows the program options, or
// changes the named ones (the settings page of the window, for machines without one). The
// proxy password comes only from the first line of `in` (--password-stdin), never from an
// argument, which every user of the machine can read in the process list. Exit 0, 1 store,
// 2 usage.
int OptionsCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                   std::ostream& err);

}  // namespace quillav::cli
