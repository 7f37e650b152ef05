#pragma once

#include <string>

namespace quillav {

// True when the file exists and cannot be opened for reading and writing.
bool IsFileLocked(const std::string& file);

// The run may write the archive: the archive is not locked, and its folder takes a new file
// (the new archive is built there under its working name first). Leaves nothing behind.
bool CanWriteArchive(const std::string& archivePath);

}  // namespace quillav
