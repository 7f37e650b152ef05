/*
 * Connects archive seals to a backup run. CheckStoredSeal reads the task's stored seal and matches
 * it against the archive's bytes, and ForgetStoredSeal drops it. PendingSeal notes a file's stamp
 * before the file is verified, hashes the file afterwards and keeps the seal only if the stamp is
 * unchanged. Hashing in both directions reports through ShowingProgress, which refreshes the
 * actual bar only when the run's timer says so and asks to stop once the run is cancelled.
 * Failures of the store are swallowed.
 */
#include "backup/archive_sealing.h"

#include <sys/stat.h>

#include <exception>
#include <utility>

#include "backup/backup_job.h"
#include "backup/backup_progress.h"
#include "shell/run_state.h"
#include "shell/run_view.h"
#include "store/task_store.h"

namespace quillav {
namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1000000000;

std::int64_t Nanoseconds(const timespec& time) {
    // Seconds scaled to nanoseconds plus the nanosecond part: 2 s and 500 ns give 2000000500.
    return static_cast<std::int64_t>(time.tv_sec) * kNanosecondsPerSecond + time.tv_nsec;
}

// Hashing a large archive takes a while: the actual bar shows it and the window stays alive.
SealProgress ShowingProgress(BackupJob& job) {
    return [&job](std::uint64_t done, std::uint64_t total) {
        if (RefreshDue(job.state, job.clock)) {
            job.view.SetActualProgress(BytePercent(done, total));
            MarkRefreshed(job.state, job.clock);
            job.view.ProcessMessages();
        }
        // False makes the seal code stop, which a check reports as Stopped.
        return !job.Cancelled();
    };
}

}  // namespace

SealMatch CheckStoredSeal(BackupJob& job, const std::string& path) {
    if (!job.sealArchive) {
        return SealMatch::Differs;
    }
    std::optional<std::string> seal;
    try {
        seal = job.store.ArchiveSeal(job.taskName);
    } catch (const std::exception&) {
        // unreadable: as if there were none
    }
    if (!seal) {
        return SealMatch::Differs;
    }
    const SealMatch match = ArchiveSealMatches(path, job.password, *seal, ShowingProgress(job));
    if (match == SealMatch::Differs) {
        // The hash has filled the bar partly, so it is reset for the per-entry check that follows
        // a mismatch.
        job.view.SetActualProgress(0);
    }
    return match;
}

void ForgetStoredSeal(BackupJob& job) {
    try {
        job.store.ClearArchiveSeal(job.taskName);
    } catch (const std::exception&) {
        // a seal left behind matches no other bytes than those it was made of
    }
}

std::optional<FileStamp> StampOf(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return FileStamp{static_cast<std::uint64_t>(status.st_dev),
                     static_cast<std::uint64_t>(status.st_ino),
                     static_cast<std::int64_t>(status.st_size), Nanoseconds(status.st_mtim),
                     Nanoseconds(status.st_ctim)};
}

PendingSeal::PendingSeal(BackupJob& job, std::string path) : job_(job), path_(std::move(path)) {
    if (job_.sealArchive) {
        stamp_ = StampOf(path_);
    }
}

bool PendingSeal::Make() {
    if (stamp_) {
        auto seal = MakeArchiveSeal(path_, job_.password, ShowingProgress(job_));
        // The seal is kept only if device, inode, size and both times still equal what was noted
        // before verification, so it never covers bytes written after the check.
        if (seal && StampOf(path_) == stamp_) {
            seal_ = std::move(seal);
        }
    }
    // A cancel during hashing leaves seal_ empty, and the cancel is reported whether or not a seal
    // was made.
    return !job_.Cancelled();
}

void PendingSeal::Store() const {
    if (!seal_) {
        return;
    }
    try {
        job_.store.SetArchiveSeal(job_.taskName, *seal_);
    } catch (const std::exception&) {
    }
}

}  // namespace quillav
