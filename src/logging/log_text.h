#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/date_time.h"
#include "platform/regional_format.h"

namespace quillav {

// The label padded with blanks to `width` characters (UTF-8 characters, not bytes, so
// "Größe:" lines up with the rest); a longer label is kept whole.
std::string PadLabel(std::string_view label, std::size_t width);

// Event-log labels are 20 characters wide, report labels 19.
std::string LogLabel(std::string_view label);
std::string ReportLabel(std::string_view label);

// The line with every control character written out, so that text from outside (a remote
// name) can neither break the line nor steer a terminal: "\r", "\n", "\t", other C0
// characters and DEL as "\x1B", C1 characters (U+0080 to U+009F) as "\u009B". Everything else,
// umlauts included, stays as it is.
std::string EscapeControlCharacters(std::string_view line);

// A moment as the event log and the report show it: regional short date, a blank, regional
// long time.
std::string RegionalMoment(DateTime moment, const RegionalFormat& format);

}  // namespace quillav
