#pragma once

#include <string>
#include <string_view>

namespace quillav {

enum class FileWriteMode {
    Replace,  // create, or empty an existing file first
    Append,   // create, or add at the end of an existing file
};

enum class FileAccess {
    Shared,   // a new file gets the access the user's umask leaves
    Private,  // only the user may read or write it, an older file included
};

// Writes the bytes and closes the file; false when the file cannot be opened, written whole
// or closed. The bytes go out in one write() call where the system takes them whole (a local
// file does), and appending uses O_APPEND: two programs appending at the same time never
// interleave their pieces.
bool WriteFileBytes(const std::string& path, std::string_view bytes, FileWriteMode mode,
                    FileAccess access = FileAccess::Shared) noexcept;

}  // namespace quillav
