#pragma once

#include <functional>
#include <string>

#include "platform/clock.h"
#include "platform/regional_format.h"

namespace quillav {

// The event log's file name in the application-data folder.
inline constexpr char kEventLogFileName[] = "quillav.log";

// The program's event log "quillav.log": entries of time-stamped lines that only ever grow.
// UTF-8 without byte-order mark, every line ended by CR LF. Each entry is opened, appended in
// one piece and closed, so the window and quillav-cli can write to the same log.
class EventLog {
  public:
    // `logFolder` is the application-data folder as stored, ending in "/". `letMessagesThrough`
    // runs once after every entry (the window keeps responding during a long run); may be empty.
    EventLog(std::string logFolder, const RegionalFormat& format, const Clock& clock,
             std::function<void()> letMessagesThrough = {});

    // Writes one entry: optional line of "=", optional "Zeitpunkt:" line, the first line, the
    // second line when not empty, optional line of "-". Never fails toward its caller: an entry
    // that cannot be written is lost.
    void WriteLog(const std::string& firstLine, const std::string& secondLine,
                  bool closingSeparator, bool timeLine, bool openingSeparator) noexcept;

    std::string FilePath() const;

  private:
    std::string BuildEntry(const std::string& firstLine, const std::string& secondLine,
                           bool closingSeparator, bool timeLine, bool openingSeparator) const;

    std::string logFolder_;
    const RegionalFormat& format_;
    const Clock& clock_;
    std::function<void()> letMessagesThrough_;
};

}  // namespace quillav
