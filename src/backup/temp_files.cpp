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

void RemoveTempFile(const BackupJob& job, int number) {
    std::error_code ignored;
    std::filesystem::remove(job.TempFilePath(number), ignored);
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
