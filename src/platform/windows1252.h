#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillav {

// Windows-1252 ("ANSI" on Western Windows), the byte form of stored passwords and the update
// file, and that of archive passwords in earlier versions. The five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1 code points of the same number, as
// Windows converts them, so every byte sequence survives the trip to UTF-8 and back.

// nullopt when the input is not valid UTF-8 or holds a character the code page cannot hold.
std::optional<std::string> Utf8ToWindows1252(std::string_view utf8);

std::string Windows1252ToUtf8(std::string_view bytes);

// Whether `text` is strictly valid UTF-8 (no overlong forms, surrogates or cut-off sequences).
bool IsUtf8(std::string_view text);

}  // namespace quillav
