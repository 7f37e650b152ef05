#include "backup/temp_files.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "backup/backup_job.h"
#include "platform/ascii_case.h"
#include "shell/run_view.h"
#include "shell/working_folders.h"
#include "store/task_records.h"
#include "sync/sync_progress.h"

namespace quillav {
namespace {

constexpr std::uintmax_t kShrinkStep = 32ull << 20;

void RemoveTempFile(const BackupJob& job, int number) {
    std::error_code ignored;
    std::filesystem::remove(job.TempFilePath(number), ignored);
}

// Freeing the blocks of a large file takes the file system a while (about 0.2 s for 512 MiB on
// ext4), all inside one unlink: the file is shrunk in steps first, with the window's messages
// let through between them.
void ShrinkTempFile(BackupJob& job, int number) {
    const std::string path = job.TempFilePath(number);
    std::error_code error;
    std::uintmax_t size = std::filesystem::file_size(path, error);
    while (!error && size > kShrinkStep) {
        size -= kShrinkStep;
        std::filesystem::resize_file(path, size, error);
        job.LetMessagesThrough();
    }
}

void RemoveTempFolder(BackupJob& job) {
    if (!job.tempFolder.empty()) {
        ::rmdir(job.tempFolder.c_str());
        job.tempFolder.clear();
    }
}

constexpr std::size_t kUniquePart = 6;  // mkdtemp's XXXXXX

// A leftover of an earlier run of the task: a folder of ours (not a link) with the task's
// prefix and mkdtemp's part after it.
bool IsTaskLeftover(const std::filesystem::directory_entry& entry, const std::string& prefix) {
    const std::string name = entry.path().filename().string();
    struct stat status {};
    return name.size() == prefix.size() + kUniquePart && name.starts_with(prefix) &&
           ::lstat(entry.path().c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == ::geteuid();
}

void RemoveTempLeftovers(const BackupJob& job) {
    const std::string prefix = TempFolderPrefix(job.taskName);
    std::error_code error;
    std::vector<std::filesystem::path> leftovers;
    for (std::filesystem::directory_iterator it(job.tempRoot, error), end; !error && it != end;
         it.increment(error)) {
        if (IsTaskLeftover(*it, prefix)) {
            leftovers.push_back(it->path());
        }
    }
    for (const auto& folder : leftovers) {
        std::error_code ignored;  // what cannot go now goes at the next run
        std::filesystem::remove_all(folder, ignored);
    }
}

}  // namespace

std::string TempFolderPrefix(const std::string& taskName) {
    std::uint64_t hash = 14695981039346656037ull;  // 64-bit FNV-1a
    for (const char c : AsciiLowered(std::string(KindKeyName(TaskKind::Backup)) + "-" + taskName)) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    char tag[17];
    std::snprintf(tag, sizeof tag, "%016llx", static_cast<unsigned long long>(hash));
    return std::string("quillav-backup-") + tag + "-";
}

std::string TempFileName(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "%.08d.tmp", number);
    return name;
}

void MakeTempFolder(BackupJob& job) {
    MakePrivateFolder(job.tempRoot);  // one that cannot be made shows below
    if (const auto problem = PrivateFolderProblem(job.tempRoot)) {
        throw TempFolderError(*problem);
    }
    if (job.aloneWithTask) {
        RemoveTempLeftovers(job);
    }
    std::string pattern = job.tempRoot + TempFolderPrefix(job.taskName) + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) {
        throw TempFolderError("Im Ordner \"" + job.tempRoot +
                              "\" kann kein temporärer Ordner angelegt werden");
    }
    job.tempFolder = std::string(name.data()) + "/";
}

void DeleteTempFiles(BackupJob& job) {
    const int used = job.tempNamesUsed;
    if (used > 0) {
        job.view.SetActualProgress(0);
        job.view.SetActualText("Temporäre Dateien werden gelöscht...");
        job.LetMessagesThrough();
        for (int number = 1; number <= used; ++number) {
            ShrinkTempFile(job, number);
            RemoveTempFile(job, number);
            job.view.SetActualProgress(
                ProgressPercent(static_cast<std::size_t>(number), static_cast<std::size_t>(used)));
            job.LetMessagesThrough();
        }
    }
    job.tempNamesUsed = 0;
    RemoveTempFolder(job);
}

void DeleteTempFilesQuietly(BackupJob& job) noexcept {
    for (int number = 1; number <= job.tempNamesUsed; ++number) {
        RemoveTempFile(job, number);
    }
    job.tempNamesUsed = 0;
    RemoveTempFolder(job);
}

}  // namespace quillav
