/*
 * Parses the update file's lines. SplitLines drops CR and cuts at LF. ParseUpdateFile finds the
 * data marker and reads the version, size and optional checksum from the lines after it. AfterKey
 * cuts off a fixed-length key and converts the rest from Windows-1252. ChecksumOf accepts only a
 * 64-digit hex string. A file without the marker, or of two lines or fewer, keeps defaults that
 * name this program's own version.
 */
#include "update/update_file.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <vector>

#include "platform/windows1252.h"

namespace quillav {
namespace {

constexpr std::string_view kDataMarker = "[data full]";
constexpr std::string_view kChecksumKey = "SHA256=";
// The key characters are skipped by count; their text is never compared.
constexpr std::size_t kVersionKeyLength = 8;
constexpr std::size_t kSizeKeyLength = 5;
constexpr std::size_t kChecksumLength = 64;

// A final LF ends the last line; it does not start an empty one.
std::vector<std::string> SplitLines(std::string_view bytes) {
    std::string text;
    std::copy_if(bytes.begin(), bytes.end(), std::back_inserter(text),
                 [](char c) { return c != '\r'; });
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        // find gives npos when no LF remains, and min turns that into text.size(), so the last
        // line runs to the end.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        // Example: "a\nb\n" gives "a", "b"; "a\n\nb" gives "a", "", "b".
        start = end + 1;
    }
    return lines;
}

// The line's text from the character after its key on; empty when the line is shorter.
std::string AfterKey(const std::string& line, std::size_t keyLength) {
    // A line exactly as long as its key also yields an empty value.
    return Windows1252ToUtf8(line.size() > keyLength ? line.substr(keyLength) : std::string());
}

std::string ChecksumOf(const std::string& line) {
    if (!line.starts_with(kChecksumKey)) {
        return {};
    }
    std::string hex = line.substr(kChecksumKey.size());
    // Only trailing blanks and tabs are dropped; a leading blank makes the length check fail.
    while (!hex.empty() && (hex.back() == ' ' || hex.back() == '\t')) {
        hex.pop_back();
    }
    const bool valid =
        hex.size() == kChecksumLength &&
        std::all_of(hex.begin(), hex.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
    if (!valid) {
        return {};
    }
    std::transform(hex.begin(), hex.end(), hex.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return hex;
}

}  // namespace

UpdateInfo ParseUpdateFile(std::string_view bytes, std::string_view thisVersion) {
    // NetVersion starts as thisVersion, so a file without data compares equal and reads as not
    // newer.
    UpdateInfo info{std::string(thisVersion), std::string(thisVersion), "0", {}};
    const std::vector<std::string> lines = SplitLines(bytes);
    if (lines.size() <= 2) {
        return info;
    }
    const auto marker = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find(kDataMarker) != std::string::npos;
    });
    if (marker == lines.end()) {
        return info;
    }
    const std::size_t at = static_cast<std::size_t>(marker - lines.begin());
    // Example: five lines with the marker at index 3 give 3 + 2 = 5, which is not below 5, so it
    // throws.
    if (at + 2 >= lines.size()) {
        throw UpdateFileError("Der Datenteil der Update-Datei ist unvollständig.");
    }
    info.NetVersion = AfterKey(lines[at + 1], kVersionKeyLength);
    info.NetVersionSize = AfterKey(lines[at + 2], kSizeKeyLength);
    // The checksum line may be missing; an invalid one also leaves NetChecksum empty.
    if (at + 3 < lines.size()) {
        info.NetChecksum = ChecksumOf(lines[at + 3]);
    }
    return info;
}

}  // namespace quillav
