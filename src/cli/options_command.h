#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace quillav::cli {

// quillav-cli options [NAME=VALUE ...]: shows the program options, or changes the named ones
// (the settings page of the window, for machines without one). Exit 0, 1 store, 2 usage.
int OptionsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace quillav::cli
