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

}  // namespace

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
