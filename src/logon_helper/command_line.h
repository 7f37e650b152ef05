#pragma once

#include <string>
#include <vector>

namespace quillav::logon {

enum class HelperAction { None, Create, Delete };

// "/create" or "/delete" anywhere in the arguments (case-sensitive, "/create" first). Only the
// arguments are searched: on this system the program's own path is full of slashes.
HelperAction ActionOf(const std::vector<std::string>& arguments);

}  // namespace quillav::logon
