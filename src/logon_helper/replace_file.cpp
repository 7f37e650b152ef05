/*
 * Writes the bytes to a sibling file named with ".neu" appended, then renames it over the target.
 * On either failure it removes the temporary file and throws a runtime_error naming `what` and the
 * file.
 */
#include "logon_helper/replace_file.h"

#include <fstream>
#include <stdexcept>
#include <system_error>

namespace quillav::logon {

void ReplaceFileContents(const std::filesystem::path& file, const std::string& bytes,
                         const std::string& what) {
    std::filesystem::path temporary = file;
    // The temporary file sits in the target's folder, so the rename stays on one file system.
    temporary += ".neu";
    std::error_code error;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        // Checked after close, so a failure while flushing the buffered bytes is caught as well.
        if (!out) {
            std::filesystem::remove(temporary, error);
            throw std::runtime_error(what + " \"" + file.string() +
                                     "\" kann nicht geschrieben werden.");
        }
    }
    std::filesystem::rename(temporary, file, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        throw std::runtime_error(what + " \"" + file.string() + "\" kann nicht ersetzt werden.");
    }
}

}  // namespace quillav::logon
