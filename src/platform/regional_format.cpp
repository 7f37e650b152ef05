/*
 * Formats dates, times and numbers through one locale handle opened for the time, numeric and
 * character classes. It uses the _l variants of nl_langinfo and strftime, so the process-wide
 * locale is neither read nor changed. Each object owns its handle and frees it when it goes, which
 * is why it cannot be copied.
 */
#include "platform/regional_format.h"

#include <langinfo.h>

#include <ctime>

namespace quillav {
namespace {

locale_t OpenLocale(const char* name) {
    // An unknown or uninstalled name makes newlocale fail, and the C locale is the fallback. If
    // that fails as well, the handle stays null, which the destructor allows.
    locale_t locale = newlocale(LC_TIME_MASK | LC_NUMERIC_MASK | LC_CTYPE_MASK, name, nullptr);
    if (locale == nullptr) {
        locale = newlocale(LC_ALL_MASK, "C", nullptr);
    }
    return locale;
}

}  // namespace

RegionalFormat::RegionalFormat() : locale_(OpenLocale("")) {}

RegionalFormat::RegionalFormat(const std::string& localeName)
    : locale_(OpenLocale(localeName.c_str())) {}

RegionalFormat::~RegionalFormat() {
    if (locale_ != nullptr) {
        freelocale(locale_);
    }
}

std::string RegionalFormat::MonthName(int month) const {
    // MON_1 to MON_12 are consecutive, so month 3 reads MON_3.
    return nl_langinfo_l(static_cast<nl_item>(MON_1 + (month - 1)), locale_);
}

std::string RegionalFormat::Format(const char* pattern, DateTime value) const {
    if (!IsValidDateTime(value)) {
        return {};  // a stored value that is no moment shows as no date
    }
    // IsValidDateTime is checked first because CalendarFields throws for a value that is no
    // moment.
    const std::tm fields = CalendarFields(value);
    char buffer[128];
    // strftime_l returns 0 when the text does not fit in 128 bytes, which gives an empty string.
    const std::size_t length = strftime_l(buffer, sizeof buffer, pattern, &fields, locale_);
    return std::string(buffer, length);
}

std::string RegionalFormat::ShortDate(DateTime value) const {
    return Format(nl_langinfo_l(D_FMT, locale_), value);
}

std::string RegionalFormat::LongTime(DateTime value) const {
    return Format(nl_langinfo_l(T_FMT, locale_), value);
}

char RegionalFormat::DecimalSeparator() const {
    const char* separator = nl_langinfo_l(RADIXCHAR, locale_);
    // Only the first byte is taken, and an empty or missing answer falls back to '.'.
    return separator != nullptr && *separator != '\0' ? *separator : '.';
}

std::string RegionalFormat::ThousandsSeparator() const {
    const char* separator = nl_langinfo_l(THOUSEP, locale_);
    return separator != nullptr ? separator : "";
}

}  // namespace quillav
