#pragma once

#include <locale.h>

#include <string>

#include "platform/date_time.h"

namespace quillav {

// The user's regional formats (LC_TIME and LC_NUMERIC from the environment, as LANG or LC_ALL
// set them). The window and the engine both format through this, so the event log, the
// reports and the task list agree. Falls back to the C locale when the user's is not
// installed.
class RegionalFormat {
  public:
    RegionalFormat();  // the user's locale
    explicit RegionalFormat(const std::string& localeName);
    ~RegionalFormat();
    RegionalFormat(const RegionalFormat&) = delete;
    RegionalFormat& operator=(const RegionalFormat&) = delete;

    std::string MonthName(int month) const;  // full name, 1 = January
    // Both empty for a value that is no moment (IsValidDateTime).
    std::string ShortDate(DateTime value) const;
    std::string LongTime(DateTime value) const;
    char DecimalSeparator() const;
    // Empty where the locale groups no digits (the C locale); may be several bytes in UTF-8.
    std::string ThousandsSeparator() const;

  private:
    std::string Format(const char* pattern, DateTime value) const;

    locale_t locale_ = nullptr;
};

}  // namespace quillav
