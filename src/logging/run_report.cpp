/*
 * Builds the parts of a run report and writes its lines to disk. ReportFileName names the file
 * after the task and the run's start. BannerLines gives the fixed header. ArchiveSizeText formats
 * a byte count as megabytes with the locale's separators. WriteLinesToFile passes each line
 * through EscapeControlCharacters, ends it with CR LF and hands the whole text to WriteFileBytes
 * in one call. A new or replaced file gets the UTF-8 byte-order mark first and an appended one
 * does not, so the mark only ever stands at the file's start.
 */
#include "logging/run_report.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "logging/log_text.h"
#include "logging/text_file.h"

namespace quillav {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::int64_t kBytesPerMegabyte = 1024 * 1024;

// "%02d" pads to at least two digits: 7 gives "07" and 2024 prints whole.
std::string TwoDigits(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

bool FileExists(const std::string& fileName) {
    std::error_code error;
    // The error_code overload reports a path that cannot be checked as absent instead of throwing.
    return std::filesystem::exists(fileName, error);
}

// Groups of three digits from the right, joined by the separator.
std::string GroupThousands(std::string digits, const std::string& separator) {
    if (separator.empty()) {
        return digits;
    }
    // Inserting from the right leaves the positions still to be visited unchanged: "1234567"
    // becomes "1234.567" at end 7, then "1.234.567" at end 4.
    for (std::size_t end = digits.size(); end > 3; end -= 3) {
        digits.insert(end - 3, separator);
    }
    return digits;
}

}  // namespace

std::string ReportFileName(const std::string& taskName, DateTime startOfRun, bool saveReports) {
    if (!saveReports) {
        return "report.txt";
    }
    const CivilDate date = DecodeDate(startOfRun);
    const CivilTime time = DecodeTime(startOfRun);
    return taskName + " " + TwoDigits(date.day) + "-" + TwoDigits(date.month) + "-" +
           std::to_string(date.year) + " " + TwoDigits(time.hour) + "-" + TwoDigits(time.minute) +
           ".txt";
}

std::vector<std::string> BannerLines(const ProgramVersion& version) {
    return {
        "**************************************************",
        "*                                                *",
        "*   KELTRA SOFTWARE - QUILLAVERENDORIX BERICHT   *",
        "*                                                *",
        "*      Dieser Bericht enthält Informationen      *",
        "*        zur Durchführung Ihres Auftrags.        *",
        "*                                                *",
        "*                                         v" + VersionText(version) + " *",
        "**************************************************",
    };
}

bool WriteLinesToFile(const std::string& fileName, const std::vector<std::string>& lines,
                      bool append) {
    // Appending needs an existing file; a missing one is created as in Replace mode and gets the
    // mark.
    const bool addToEnd = append && FileExists(fileName);
    std::string bytes(addToEnd ? "" : kByteOrderMark);
    for (const std::string& line : lines) {
        bytes += EscapeControlCharacters(line);
        bytes += "\r\n";
    }
    return WriteFileBytes(fileName, bytes,
                          addToEnd ? FileWriteMode::Append : FileWriteMode::Replace);
}

std::string ArchiveSizeText(std::int64_t bytes, const RegionalFormat& format) {
    const bool negative = bytes < 0;
    // Negating in unsigned arithmetic lets the magnitude of the smallest int64 fit.
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(bytes) : static_cast<std::uint64_t>(bytes);
    const auto perMegabyte = static_cast<std::uint64_t>(kBytesPerMegabyte);
    // Whole megabytes and rounded hundredths, exact where a double would not be.
    std::uint64_t whole = magnitude / perMegabyte;
    // Adding half a megabyte before dividing rounds half up. For 1288490189 bytes, whole is 1228
    // and the remainder 838861 gives (83886100 + 524288) / 1048576 = 80.
    std::uint64_t hundredths = (magnitude % perMegabyte * 100 + perMegabyte / 2) / perMegabyte;
    // A remainder of 1048571 bytes rounds to 100 hundredths, which carries into the next whole
    // megabyte as .00.
    if (hundredths == 100) {
        ++whole;
        hundredths = 0;
    }
    return (negative ? "-" : "") +
           GroupThousands(std::to_string(whole), format.ThousandsSeparator()) +
           format.DecimalSeparator() + TwoDigits(static_cast<int>(hundredths)) + " MB";
}

}  // namespace quillav
