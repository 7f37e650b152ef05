#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace quillav::logon {

class AutostartError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The program path as one argument of a desktop entry's Exec key: in double quotes, with the
// characters the format reserves escaped. Refuses control characters.
std::string DesktopExecArgument(const std::string& programPath);

// The text of the entry that starts `programPath` at log-on.
std::string AutostartEntryText(const std::string& programPath);

// Writes the entry, replacing an older one in one step.
void WriteAutostartEntry(const std::filesystem::path& entryFile, const std::string& text);

// Removes the entry; a missing one is no error.
void RemoveAutostartEntry(const std::filesystem::path& entryFile);

}  // namespace quillav::logon
