#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/date_time.h"

namespace quillav {

// Only Directory marks a folder; the scan takes every other type for a file.
enum class ListingItemType { File, Directory, Symlink, Other };

struct ListingItem {
    std::string fileName;  // the bytes the server sent, whatever their encoding
    ListingItemType itemType = ListingItemType::File;
    std::int64_t size = -1;            // -1 when the listing gives none
    std::optional<DateTime> modified;  // local time; only MLSD's modify (UTC) gives one
    std::string linkTarget;            // of a symbolic link, when the listing tells it
};

// unparsedLines holds every line that could not be read as an entry (trailing CR removed): a
// listing with such lines is not complete, and the folder must not be taken as fully known.
struct DirectoryListing {
    std::vector<ListingItem> items;
    std::vector<std::string> unparsedLines;
};

// The lines of an MLSD data transfer (RFC 3659 facts). The current and parent folder entries
// (cdir, pdir) are left out.
DirectoryListing ParseMlsdListing(const std::vector<std::string>& lines);

// The lines of a LIST data transfer, in Unix "ls -l" or DOS/IIS form, whichever of the two
// reads more of the lines. Sizes are read, times are not (MDTM gives those).
DirectoryListing ParseListListing(const std::vector<std::string>& lines);

}  // namespace quillav
