#pragma once

#include <string>

namespace quillav {

struct BackupJob;

// Earlier versions keyed archives with the Windows-1252 bytes of the password; other programs
// on this system (7z in a UTF-8 terminal, libzip given the text as typed) take its UTF-8 bytes.
// The Windows-1252 bytes when they differ (the password holds a character beyond ASCII), else
// empty.
std::string LegacyArchivePassword(const std::string& password);

// Update mode: gives the entries of the archive that opened with the legacy password alone
// (job.legacyEntries) and are still in it new keys from the password, so that the written
// archive opens with one password throughout. Throws ZipError.
void RekeyLegacyEntries(BackupJob& job);

}  // namespace quillav
