/*
 * Streams an installer into a file while bounding its size and deleting the file on every failure.
 * The constructor first deletes any earlier file, then checks free space against the announced
 * size through the injected query, then opens the stream. Expect and Append check the server's
 * length and each piece against the limit from InstallerByteLimit. Finish closes the stream and
 * sets kept_, so the destructor leaves the file in place. Each failure path goes through Fail,
 * which closes the stream, deletes the file and throws InstallerDownloadError.
 */
#include "update/installer_download.h"

#include <string>
#include <system_error>
#include <utility>

#include "logging/run_report.h"
#include "platform/regional_format.h"
#include "update/update_bounds.h"
#include "update/update_texts.h"

namespace quillav {
namespace {

// Both sizes are formatted by ArchiveSizeText with the user's regional format.
std::string NoRoomText(const std::filesystem::path& folder, std::uint64_t needed,
                       std::uintmax_t available) {
    const RegionalFormat format;
    return "Im Ordner \"" + folder.string() +
           "\" ist nicht genug Speicherplatz frei: Das Installationspaket braucht " +
           ArchiveSizeText(static_cast<std::int64_t>(needed), format) + ", frei sind " +
           ArchiveSizeText(static_cast<std::int64_t>(available), format) + ".";
}

}  // namespace

std::optional<std::uintmax_t> FreeSpaceOf(const std::filesystem::path& folder) {
    std::error_code error;
    // This overload does not throw: any error gives nothing, and the constructor then skips the
    // room check instead of failing.
    const std::filesystem::space_info space = std::filesystem::space(folder, error);
    if (error) {
        return std::nullopt;
    }
    return space.available;
}

InstallerDownload::InstallerDownload(std::filesystem::path file, std::int32_t announcedSizeKb,
                                     const FreeSpaceQuery& freeSpace)
    : file_(std::move(file)), limit_(InstallerByteLimit(announcedSizeKb)) {
    std::error_code error;
    std::filesystem::remove(file_, error);
    // A size of zero or less skips the room check, and limit_ is then kInstallerLimitWithoutSize.
    if (announcedSizeKb > 0) {
        // Example: 5210 KB needs 5,335,040 bytes.
        const std::uint64_t needed = static_cast<std::uint64_t>(announcedSizeKb) * 1024;
        const std::optional<std::uintmax_t> available = freeSpace(file_.parent_path());
        if (available && *available < needed) {
            throw InstallerDownloadError(NoRoomText(file_.parent_path(), needed, *available));
        }
    }
    out_.open(file_, std::ios::binary | std::ios::trunc);
    if (!out_) {
        Fail(kUpdateTextDownloadFailed);
    }
}

InstallerDownload::~InstallerDownload() {
    if (!kept_) {
        out_.close();
        std::error_code error;
        std::filesystem::remove(file_, error);
    }
}

void InstallerDownload::Append(const char* data, std::size_t size) {
    // Comparing against the room left avoids overflow in received_ + size. received_ only grows
    // after this check passes, so it never exceeds limit_ and the subtraction cannot wrap.
    // Example: limit 1000, received 990, a 20-byte piece fails before anything is written.
    if (size > limit_ - received_) {
        Fail(kUpdateTextInstallerTooLarge);
    }
    received_ += size;
    if (!out_.write(data, static_cast<std::streamsize>(size))) {
        Fail(kUpdateTextDownloadFailed);
    }
}

void InstallerDownload::Expect(std::uint64_t length) {
    if (length > limit_) {
        Fail(kUpdateTextInstallerTooLarge);
    }
}

void InstallerDownload::Finish() {
    out_.close();
    // Closing flushes the buffered bytes, and a failed flush sets the stream's failbit, so the
    // state must be tested after close.
    if (!out_) {
        Fail(kUpdateTextDownloadFailed);
    }
    kept_ = true;
}

void InstallerDownload::Fail(const char* text) {
    out_.close();
    std::error_code error;
    std::filesystem::remove(file_, error);
    throw InstallerDownloadError(text);
}

}  // namespace quillav
