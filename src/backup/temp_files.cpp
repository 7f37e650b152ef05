#include "backup/temp_files.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "backup/backup_job.h"
#include "shell/run_view.h"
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

}  // namespace

std::string TempFileName(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "%.08d.tmp", number);
    return name;
}

void MakeTempFolder(BackupJob& job) {
    std::error_code ignored;  // a folder that cannot be made shows below
    std::filesystem::create_directories(job.tempRoot, ignored);
    std::string pattern = job.tempRoot + "quillav-backup-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) {
        throw std::runtime_error("Im Ordner \"" + job.tempRoot +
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
