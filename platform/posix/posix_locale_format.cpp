#include "platform/posix/posix_locale_format.h"

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <langinfo.h>
#include <locale.h>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/langinfo_translation.h"

namespace tavrel {

namespace {

// What strftime prints for one conversion on 1 July of the year, in the locale.
std::string printed(const char* conversion, int year, locale_t locale) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = 6;
    tm.tm_mday = 1;
    char buffer[128];
    const std::size_t n = strftime_l(buffer, sizeof buffer, conversion, &tm, locale);
    return std::string(buffer, n);
}

// The numbers 0 to 99 as the locale's %Oy prints them, in its own digits.
std::vector<std::string> localeNumbersOf(locale_t locale) {
    std::vector<std::string> numbers;
    numbers.reserve(100);
    for (int n = 0; n < 100; ++n) {
        numbers.push_back(printed("%Oy", 2000 + n, locale));
    }
    return numbers;
}

// What the locale's %Ey adds to the Gregorian year, when it is the same for every year a
// stamp can have: one era from 1980 to 2107 (the Thai Buddhist era). Eras that change
// within those years (the Japanese ones) give nothing.
std::optional<int> eraYearOffsetOf(locale_t locale) {
    std::optional<int> offset;
    for (const int year : {1980, 1989, 2019, 2020, 2050, 2107}) {
        const std::string text = printed("%Ey", year, locale);
        char* end = nullptr;
        const long eraYear = std::strtol(text.c_str(), &end, 10);
        if (text.empty() || end == nullptr || *end != '\0' || eraYear < 1000) {
            return std::nullopt;
        }
        const int difference = static_cast<int>(eraYear) - year;
        if (offset && *offset != difference) {
            return std::nullopt;
        }
        offset = difference;
    }
    return offset;
}

}  // namespace

void PosixLocaleFormat::reload() {
    // The user's LC_TIME as the environment names it, without changing the program's
    // own locale.
    locale_t user = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    if (user == static_cast<locale_t>(0)) {
        user = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
    }
    const auto item = [user](nl_item it) { return std::string(nl_langinfo_l(it, user)); };

    LocaleConventions base;
    for (int m = 0; m < 12; ++m) {
        base.monthNamesShort[static_cast<std::size_t>(m)] = item(ABMON_1 + m);
        base.monthNamesLong[static_cast<std::size_t>(m)] = item(MON_1 + m);
    }
    for (int d = 0; d < 7; ++d) {
        base.dayNamesShort[static_cast<std::size_t>(d)] = item(ABDAY_1 + d);
        base.dayNamesLong[static_cast<std::size_t>(d)] = item(DAY_1 + d);
    }
    LanginfoFormats formats;
    formats.dateFormat = item(D_FMT);
    formats.timeFormat = item(T_FMT);
    formats.timeFormatAmPm = item(T_FMT_AMPM);
    formats.am = item(AM_STR);
    formats.pm = item(PM_STR);
    formats.traits.alternativeDigits = !item(ALT_DIGITS).empty();
    formats.traits.eras = !item(ERA).empty();
    if (formats.traits.alternativeDigits) {
        formats.localeNumbers = localeNumbersOf(user);
    }
    if (formats.traits.eras) {
        formats.traits.eraYearOffset = eraYearOffsetOf(user);
    }
    LocaleConventions read = translateLanginfo(formats, base);
    freelocale(user);
    const std::lock_guard lock(m_mutex);
    m_conventions = std::move(read);
}

LocaleConventions PosixLocaleFormat::conventions() const {
    const std::lock_guard lock(m_mutex);
    return m_conventions;
}

}  // namespace tavrel
