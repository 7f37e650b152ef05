/*
 * Text helpers shared by the event log and the run report cover three jobs: escaping a single
 * line's control characters, padding labels by UTF-8 characters, and giving the regional date-time
 * form. Padding counts characters by skipping continuation bytes. Escaping works byte by byte and
 * writes C0 characters, DEL and two-byte C1 sequences as hexadecimal escapes.
 */
#include "logging/log_text.h"

namespace quillav {
namespace {

constexpr std::size_t kLogLabelWidth = 20;
constexpr std::size_t kReportLabelWidth = 19;

std::size_t CountCharacters(std::string_view utf8) {
    std::size_t count = 0;
    for (const char byte : utf8) {
        // Continuation bytes (10xxxxxx) belong to the character before them.
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

void AppendHex(std::string& text, const char* prefix, unsigned value, int digits) {
    static const char kHex[] = "0123456789ABCDEF";
    text += prefix;
    // With digits 2 and value 0x1B the shifts are 4 and 0, giving "1B"; with digits 4 and 0x9B the
    // high digits give "009B".
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
        text += kHex[(value >> shift) & 0x0F];
    }
}

}  // namespace

std::string EscapeControlCharacters(std::string_view line) {
    std::string escaped;
    escaped.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto byte = static_cast<unsigned char>(line[i]);
        // The 0 sentinel means a lone 0xC2 as the last byte never passes the C1 test and is copied
        // unchanged.
        const auto next = i + 1 < line.size() ? static_cast<unsigned char>(line[i + 1]) : 0u;
        if (byte == '\r') {
            escaped += "\\r";
        } else if (byte == '\n') {
            escaped += "\\n";
        } else if (byte == '\t') {
            escaped += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            AppendHex(escaped, "\\x", byte, 2);
        } else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {
            AppendHex(escaped, "\\u", next, 4);  // U+0080 to U+009F in UTF-8
            ++i;
        } else {
            escaped += static_cast<char>(byte);
        }
    }
    return escaped;
}

std::string PadLabel(std::string_view label, std::size_t width) {
    std::string padded(label);
    const std::size_t characters = CountCharacters(label);
    if (characters < width) {
        padded.append(width - characters, ' ');
    }
    return padded;
}

std::string LogLabel(std::string_view label) {
    return PadLabel(label, kLogLabelWidth);
}

std::string ReportLabel(std::string_view label) {
    return PadLabel(label, kReportLabelWidth);
}

std::string RegionalMoment(DateTime moment, const RegionalFormat& format) {
    return format.ShortDate(moment) + " " + format.LongTime(moment);
}

}  // namespace quillav
