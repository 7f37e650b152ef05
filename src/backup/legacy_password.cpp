#include "backup/legacy_password.h"

#include <memory>
#include <vector>

#include "backup/aes_key_pool.h"
#include "backup/backup_job.h"
#include "backup/rekeyed_entry_source.h"
#include "backup/working_archive.h"
#include "backup/zip_archive.h"
#include "platform/secret_text.h"
#include "platform/windows1252.h"

namespace quillav {

std::string LegacyArchivePassword(const std::string& password) {
    auto bytes = Utf8ToWindows1252(password);
    if (!bytes) {
        return {};
    }
    if (*bytes == password) {
        WipeSecret(*bytes);
        return {};
    }
    return std::move(*bytes);
}

void RekeyLegacyEntries(BackupJob& job) {
    // a full archive that took the update's place has only new entries
    if (job.FullMode() || job.legacyEntries.empty() || !job.legacyKeys || !job.aesKeys) {
        return;
    }
    ZipArchive& zip = job.archive->Zip();
    std::vector<std::uint64_t> live;
    for (const std::uint64_t index : job.legacyEntries) {
        if (zip.EntryName(index)) {  // not replaced by a new download, not vanished
            live.push_back(index);
        }
    }
    if (live.empty()) {
        return;
    }
    // the stored data comes from the file the working archive was opened on, which the writing
    // replaces only at its end
    const auto original =
        std::make_shared<ZipArchive>(job.archive->WorkingPath(), ZipArchive::Mode::Read);
    job.aesKeys->PrepareFresh(job.zipFilesList.size() + live.size());
    for (const std::uint64_t index : live) {
        zip.ReplaceStoredData(
            index, CreateRekeyedEntrySource(original, index, *job.legacyKeys, *job.aesKeys));
    }
    job.rekeyedEntries = live.size();
}

}  // namespace quillav
