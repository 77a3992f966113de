/*
 * Loads the user's date and time conventions from the C library and keeps one copy that threads
 * share under a mutex. A reload gathers the raw items, lets translateLanginfo turn them into a
 * LocaleConventions, and only then replaces the shared copy. Readers get their own copy, so a
 * later reload never changes what they hold.
 */
#include "platform/posix/posix_locale_format.h"

#include <clocale>
#include <langinfo.h>
#include <locale.h>

#include "platform/posix/langinfo_translation.h"

namespace tavrel {

void PosixLocaleFormat::reload() {
    // The user's LC_TIME as the environment names it, without changing the program's
    // own locale.
    locale_t user = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    // newlocale fails when the environment names a locale that is not installed; the C locale
    // stands in.
    if (user == static_cast<locale_t>(0)) {
        user = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
    }
    // Copied at once, because the returned text belongs to the locale freed below.
    const auto item = [user](nl_item it) { return std::string(nl_langinfo_l(it, user)); };

    LocaleConventions base;
    for (int m = 0; m < 12; ++m) {
        base.monthNamesShort[static_cast<std::size_t>(m)] = item(ABMON_1 + m);
        base.monthNamesLong[static_cast<std::size_t>(m)] = item(MON_1 + m);
    }
    // DAY_1 is Sunday, so index 0 is Sunday.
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
