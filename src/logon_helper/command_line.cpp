/*
 * Joins the arguments, each followed by a space, and searches the result for the two switches as
 * substrings, so "/create" is checked first and wins when both appear; no arguments give None.
 */
#include "logon_helper/command_line.h"

namespace quillav::logon {

HelperAction ActionOf(const std::vector<std::string>& arguments) {
    std::string line;
    for (const std::string& argument : arguments) {
        line += argument;
        line += ' ';
    }
    if (line.find("/create") != std::string::npos) {
        return HelperAction::Create;
    }
    if (line.find("/delete") != std::string::npos) {
        return HelperAction::Delete;
    }
    return HelperAction::None;
}

}  // namespace quillav::logon
