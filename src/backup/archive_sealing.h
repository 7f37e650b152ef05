#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "backup/archive_seal.h"

namespace quillav {

struct BackupJob;

// Whether the task's stored seal vouches for the archive at `path`: then its bytes are the very
// bytes that passed the per-entry check with the same password. Differs when the job does not
// seal or no seal is stored; Stopped when the run was cancelled while hashing.
SealMatch CheckStoredSeal(BackupJob& job, const std::string& path);

// The stored seal no longer belongs to the archive an update would build on.
void ForgetStoredSeal(BackupJob& job);

// What a file is, as far as the file system tells without reading it.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified = 0;  // nanoseconds
    std::int64_t changed = 0;   // nanoseconds
    bool operator==(const FileStamp&) const = default;
};
std::optional<FileStamp> StampOf(const std::string& path);

// A seal for a file that is about to be verified entry by entry. It notes the file first;
// Make() hashes it once the verification passed and keeps the seal only when the file is still
// the one noted, so that the seal covers verified bytes alone. Store() hands it to the task once
// the file holds as the task's archive. Both do nothing when the job does not seal.
class PendingSeal {
  public:
    PendingSeal(BackupJob& job, std::string path);

    // False only when the run is cancelled.
    bool Make();
    // A seal that cannot be stored leaves the next run to check every entry: never an error.
    void Store() const;

  private:
    BackupJob& job_;
    std::string path_;
    std::optional<FileStamp> stamp_;
    std::optional<std::string> seal_;
};

}  // namespace quillav
