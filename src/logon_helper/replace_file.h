#pragma once

#include <filesystem>
#include <string>

namespace quillav::logon {

// Writes the bytes beside the file and renames them over it, so that a reader sees the old or
// the new content, never a part. Throws std::runtime_error naming `what` when that fails.
void ReplaceFileContents(const std::filesystem::path& file, const std::string& bytes,
                         const std::string& what);

}  // namespace quillav::logon
