#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/date_time.h"
#include "platform/regional_format.h"
#include "shell/program_version.h"

namespace quillav {

// "report.txt", so that every run replaces the last one's report, or with `saveReports` the
// task's own "Name dd-mm-yyyy hh-nn.txt" of the run's start.
std::string ReportFileName(const std::string& taskName, DateTime startOfRun, bool saveReports);

// The nine lines of asterisks that open every report, the version in the eighth.
std::vector<std::string> BannerLines(const ProgramVersion& version);

// Writes each line followed by CR LF. Without `append`, or when the file does not exist yet,
// the file is created anew and begins with the UTF-8 byte-order mark; otherwise the lines go
// to its end. False when the file cannot be created, opened or written; what was written
// stays.
bool WriteLinesToFile(const std::string& fileName, const std::vector<std::string>& lines,
                      bool append);

// The archive's size in megabytes (bytes / 1024 / 1024) with the locale's thousands separator
// and two decimals, then " MB": 1288490189 bytes give "1.228,80 MB" in German.
std::string ArchiveSizeText(std::int64_t bytes, const RegionalFormat& format);

}  // namespace quillav
