#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace quillav::logon {

// The template is missing, unreadable, not XML, lacks one of the four elements, or cannot be
// saved.
class TemplateError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct TaskFields {
    std::string account;  // Author and both UserId elements
    std::string command;  // the quoted path of the main program
};

// Reads the task definition at `source`, sets Author, the log-on trigger's and the principal's
// UserId and the action's Command, and returns it indented in the encoding (and with the
// byte-order mark) the source had.
std::string EditTaskTemplate(const std::filesystem::path& source, const TaskFields& fields);

}  // namespace quillav::logon
