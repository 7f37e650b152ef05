#pragma once

#include <cstdint>
#include <string>

#include "backup/tracked_file_source.h"

namespace quillav {

struct BackupJob;

// What the window shows while the archive is written, counted in bytes of the downloaded
// files: the current file on the actual bar (repaints at most every 25 ms, keeping the server
// connection alive meanwhile), the whole step on the second half of the total bar. A file read
// to its end earns its "Gesichert:" line, which holds once the archive takes its place.
class ZipProgress final : public ZipFileEvents {
  public:
    ZipProgress(BackupJob& job, std::uint64_t totalBytes) : job_(job), totalBytes_(totalBytes) {}

    void FileStarted(const std::string& entryName, std::uint64_t size) override;
    void BytesRead(std::uint64_t count) override;
    void FileEnded(const std::string& entryName) override;

  private:
    void ShowTotal();

    BackupJob& job_;
    std::uint64_t totalBytes_;
    std::uint64_t doneBytes_ = 0;
    std::uint64_t fileSize_ = 0;
    std::uint64_t fileDone_ = 0;
    int shownTotal_ = -1;
};

}  // namespace quillav
