#pragma once

#include <filesystem>

namespace quillav::logon {

// Starts a program in its own session with no input or output and does not wait for it or
// look at its outcome.
void StartDetached(const std::filesystem::path& program);

}  // namespace quillav::logon
