/*
 * Builds each event-log entry as one string in memory, every line escaped and ended by CR LF, then
 * appends it to the log file in a single write. Any failure while building or writing is
 * swallowed, and the optional callback runs only after the append has returned.
 */
#include "logging/event_log.h"

#include <utility>

#include "logging/log_text.h"
#include "logging/text_file.h"

namespace quillav {
namespace {

constexpr std::size_t kSeparatorWidth = 77;
// CR LF is added after escaping, so only these two bytes end a line; a CR or LF inside a line's
// text becomes the visible "\r" or "\n".
constexpr const char* kLineEnd = "\r\n";

void AddLine(std::string& entry, const std::string& line) {
    entry += EscapeControlCharacters(line);
    entry += kLineEnd;
}

}  // namespace

EventLog::EventLog(std::string logFolder, const RegionalFormat& format, const Clock& clock,
                   std::function<void()> letMessagesThrough)
    : logFolder_(std::move(logFolder)),
      format_(format),
      clock_(clock),
      letMessagesThrough_(std::move(letMessagesThrough)) {}

std::string EventLog::FilePath() const {
    return logFolder_ + kEventLogFileName;
}

std::string EventLog::BuildEntry(const std::string& firstLine, const std::string& secondLine,
                                 bool closingSeparator, bool timeLine,
                                 bool openingSeparator) const {
    std::string entry;
    if (openingSeparator) {
        AddLine(entry, std::string(kSeparatorWidth, '='));
    }
    if (timeLine) {
        // The label is padded to 20 characters so the moment starts in the same column as the
        // other labelled lines; the clock is read when the entry is built.
        AddLine(entry, LogLabel("Zeitpunkt:") + RegionalMoment(clock_.Now(), format_));
    }
    AddLine(entry, firstLine);
    if (!secondLine.empty()) {
        AddLine(entry, secondLine);
    }
    if (closingSeparator) {
        AddLine(entry, std::string(kSeparatorWidth, '-'));
    }
    return entry;
}

void EventLog::WriteLog(const std::string& firstLine, const std::string& secondLine,
                        bool closingSeparator, bool timeLine, bool openingSeparator) noexcept {
    try {
        WriteFileBytes(
            FilePath(),
            BuildEntry(firstLine, secondLine, closingSeparator, timeLine, openingSeparator),
            FileWriteMode::Append, FileAccess::Private);  // it names hosts, users and paths
        // An empty std::function would throw when called; the check skips it instead of leaving
        // the throw to the catch below.
        if (letMessagesThrough_) {
            letMessagesThrough_();
        }
    } catch (...) {
        // The log never stops its caller; what could not be written is lost.
    }
}

}  // namespace quillav
