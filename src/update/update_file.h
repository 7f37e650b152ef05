#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace quillav {

// The update file is there but its data section is cut short.
class UpdateFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// What one update file says, beside the program's own version.
struct UpdateInfo {
    std::string ThisVersion;
    std::string NetVersion;      // ThisVersion when the file gives none
    std::string NetVersionSize;  // "0" when the file gives none, else e.g. "5210 KB"
    std::string NetChecksum;     // the installer's SHA-256 in lower-case hex; empty when absent
};

// Reads the update file (Windows-1252 bytes, LF line ends, CR dropped). A file of more than
// two lines is searched for the first line containing "[data full]"; the next line holds the
// version from its ninth character, the one after it the size from its sixth character, and
// an optional third line "SHA256=" and 64 hex digits the installer's checksum. Throws
// UpdateFileError when the version or size line is missing.
UpdateInfo ParseUpdateFile(std::string_view bytes, std::string_view thisVersion);

}  // namespace quillav
