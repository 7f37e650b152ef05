#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>

namespace quillav {

// The download of the installer cannot go on; what() is the text the update page shows.
class InstallerDownloadError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The bytes free for this user in a folder; nothing when the system cannot tell.
using FreeSpaceQuery = std::function<std::optional<std::uintmax_t>(const std::filesystem::path&)>;
std::optional<std::uintmax_t> FreeSpaceOf(const std::filesystem::path& folder);

// The installer as it arrives: each piece goes straight to its file, which never grows beyond
// InstallerByteLimit of the announced size. Until Finish succeeds the file is deleted whenever
// the download stops, so no partial installer is left behind.
class InstallerDownload {
  public:
    // Deletes an earlier file of that name, then checks that the folder has room for the
    // announced size and creates the file.
    InstallerDownload(std::filesystem::path file, std::int32_t announcedSizeKb,
                      const FreeSpaceQuery& freeSpace = FreeSpaceOf);
    ~InstallerDownload();
    InstallerDownload(const InstallerDownload&) = delete;
    InstallerDownload& operator=(const InstallerDownload&) = delete;

    // Throws InstallerDownloadError, after deleting the file, when the bound is passed or the
    // disk refuses the bytes.
    void Append(const char* data, std::size_t size);
    // The length the server announced: one beyond the bound stops the download before its
    // first byte (same error as Append).
    void Expect(std::uint64_t length);
    // Writes out the rest and closes the file, which then stays.
    void Finish();

    const std::filesystem::path& File() const { return file_; }
    std::uint64_t Received() const { return received_; }

  private:
    [[noreturn]] void Fail(const char* text);

    std::filesystem::path file_;
    std::uint64_t limit_;
    std::uint64_t received_ = 0;
    std::ofstream out_;
    bool kept_ = false;
};

}  // namespace quillav
