/*
 * Reads the Windows user's regional settings with GetLocaleInfoW and hands them out as one
 * LocaleConventions value. Each setting is read on its own, and one that cannot be read leaves the
 * field as LocaleConventions initialises it. The short date picture is also rewritten, with a
 * slash for the user's separator and quotes around literal text. The constructor takes the first
 * reading and reload() a later one; a mutex guards the stored value, and conventions() returns a
 * copy of it.
 */
#include "platform/win32/win32_locale_format.h"

#include <array>
#include <optional>
#include <windows.h>

#include "platform/win32/win32_text.h"

namespace tavrel::win32 {

namespace {

// The first call asks for the length, terminating zero included, and the second fills the buffer.
// A setting that is present but empty comes back as an empty string; nullopt means a call failed,
// as the second does when the value has outgrown the buffer in between.
std::optional<std::wstring> localeInfo(LCTYPE item) {
    const int needed = GetLocaleInfoW(LOCALE_USER_DEFAULT, item, nullptr, 0);
    if (needed <= 0) {
        return std::nullopt;
    }
    std::wstring value(static_cast<std::size_t>(needed), L'\0');
    const int written = GetLocaleInfoW(LOCALE_USER_DEFAULT, item, value.data(), needed);
    if (written <= 0) {
        return std::nullopt;
    }
    value.resize(static_cast<std::size_t>(written - 1));  // the terminating zero
    return value;
}

// On a failed read the target keeps what it held, but an empty setting does overwrite it.
void readText(LCTYPE item, std::string& target) {
    if (const auto value = localeInfo(item)) {
        target = toUtf8(*value);
    }
}

// Any text other than whenTrue sets the switch to false; only a failed read leaves it alone.
void readSwitch(LCTYPE item, const wchar_t* whenTrue, bool& target) {
    if (const auto value = localeInfo(item)) {
        target = *value == whenTrue;
    }
}

// Appends literal text in quotes; a single quote goes inside double quotes.
void appendLiteral(std::string& out, std::wstring_view text) {
    // For a'b this appends 'a', then "'", then 'b'. Empty text appends nothing, so flushing
    // without gathered text is harmless.
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t quote = text.find(L'\'', start);
        const std::size_t end = quote == std::wstring_view::npos ? text.size() : quote;
        if (end > start) {
            out += '\'';
            out += toUtf8(text.substr(start, end - start));
            out += '\'';
        }
        if (quote == std::wstring_view::npos) {
            break;
        }
        out += "\"'\"";
        start = quote + 1;
    }
}

}  // namespace

// With the separator "." the picture dd.MM.yyyy becomes dd/MM/yyyy; with "/" the picture d 'de' M
// becomes d' de 'M, the spaces joining the quoted word in one run.
std::string convertShortDatePattern(std::wstring_view picture, std::wstring_view dateSeparator) {
    std::string out;
    // Literal text, quoted or not, gathers here and goes out as one quoted run, so that
    // two quoted runs never meet.
    std::wstring literal;
    // Has to run before anything else is written to out, or the gathered text would land behind
    // the field it precedes.
    auto flush = [&] {
        appendLiteral(out, literal);
        literal.clear();
    };
    bool inQuotes = false;
    for (std::size_t i = 0; i < picture.size();) {
        const wchar_t c = picture[i];
        if (c == L'\'') {
            if (i + 1 < picture.size() && picture[i + 1] == L'\'') {
                literal += L'\'';  // '' stands for one quote, inside quotes or out
                i += 2;
            } else {
                inQuotes = !inQuotes;
                ++i;
            }
            continue;
        }
        if (inQuotes) {
            literal += c;
            ++i;
            continue;
        }
        // Tested after the quotes, so a separator inside quoted text stays literal. An empty
        // separator would match everywhere without moving i, and the loop would never end.
        if (!dateSeparator.empty() && picture.substr(i, dateSeparator.size()) == dateSeparator) {
            flush();
            out += '/';
            i += dateSeparator.size();
            continue;
        }
        if (c != L'd' && c != L'M' && c != L'y' && c != L'g') {
            literal += c;
            ++i;
            continue;
        }
        std::size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == c) {
            ++run;
        }
        i += run;
        flush();
        switch (c) {
            case L'd':
                out += run >= 4 ? "dddd" : std::string(run, 'd');
                break;
            case L'M':
                out += run >= 4 ? "MMMM" : std::string(run, 'M');
                break;
            case L'y':
                // One or two letters give the two-digit year, three or more the four-digit one, so
                // yyyyy becomes yyyy.
                out += run >= 3 ? "yyyy" : "yy";
                break;
            default:
                break;  // the era has no counterpart
        }
    }
    flush();
    return out;
}

LocaleConventions readUserConventions() {
    LocaleConventions result;
    readText(LOCALE_SDATE, result.dateSeparator);
    if (const auto picture = localeInfo(LOCALE_SSHORTDATE)) {
        // The picture holds the separator itself, so the raw wide text is needed here. The slash
        // stands in only when the read fails, not when the setting is empty.
        const auto separator = localeInfo(LOCALE_SDATE).value_or(L"/");
        result.shortDatePattern = convertShortDatePattern(*picture, separator);
    }
    readText(LOCALE_STIME, result.timeSeparator);
    // Windows reports "0" for the twelve-hour clock, so here the zero is the true case, unlike in
    // the other two switches.
    readSwitch(LOCALE_ITIME, L"0", result.twelveHourClock);
    readSwitch(LOCALE_ITLZERO, L"1", result.hourLeadingZero);
    readText(LOCALE_S1159, result.amDesignator);
    readText(LOCALE_S2359, result.pmDesignator);
    readSwitch(LOCALE_ITIMEMARKPOSN, L"1", result.designatorFirst);

    // The user's calendar where its years are the Gregorian ones moved by a fixed number:
    // the Thai Buddhist (CAL_THAI) and the Korean Tangun era (CAL_KOREA). Calendars of
    // their own months (Hijri, Hebrew) and changing eras (Japanese) keep the Gregorian
    // date.
    if (const auto calendar = localeInfo(LOCALE_ICALENDARTYPE)) {
        if (*calendar == L"7") {
            // The Gregorian year 2024 is 2567 in the Buddhist calendar and 4357 in the Tangun era.
            result.eraYearOffset = 543;
        } else if (*calendar == L"5") {
            result.eraYearOffset = 2333;
        }
    }
    // Native digits where the user's setting shows them always (digit substitution
    // "native"), in the date and in the time.
    const auto substitution = localeInfo(LOCALE_IDIGITSUBSTITUTION);
    const auto digits = localeInfo(LOCALE_SNATIVEDIGITS);
    // Ten UTF-16 units mean one for each digit, which the loop below relies on; digits that need
    // surrogate pairs give twenty and are passed over.
    if (substitution && *substitution == L"2" && digits && digits->size() == 10 &&
        *digits != L"0123456789") {
        // Emptied first so that the entry at index n is the digit n, whatever the list held
        // before.
        result.localeDigits.clear();
        for (const wchar_t digit : *digits) {
            result.localeDigits.push_back(toUtf8(std::wstring(1, digit)));
        }
        result.dateInLocaleDigits = true;
        result.timeInLocaleDigits = true;
    }

    static constexpr std::array<LCTYPE, 12> monthsShort{
        LOCALE_SABBREVMONTHNAME1,  LOCALE_SABBREVMONTHNAME2,  LOCALE_SABBREVMONTHNAME3,
        LOCALE_SABBREVMONTHNAME4,  LOCALE_SABBREVMONTHNAME5,  LOCALE_SABBREVMONTHNAME6,
        LOCALE_SABBREVMONTHNAME7,  LOCALE_SABBREVMONTHNAME8,  LOCALE_SABBREVMONTHNAME9,
        LOCALE_SABBREVMONTHNAME10, LOCALE_SABBREVMONTHNAME11, LOCALE_SABBREVMONTHNAME12};
    static constexpr std::array<LCTYPE, 12> monthsLong{
        LOCALE_SMONTHNAME1, LOCALE_SMONTHNAME2,  LOCALE_SMONTHNAME3,  LOCALE_SMONTHNAME4,
        LOCALE_SMONTHNAME5, LOCALE_SMONTHNAME6,  LOCALE_SMONTHNAME7,  LOCALE_SMONTHNAME8,
        LOCALE_SMONTHNAME9, LOCALE_SMONTHNAME10, LOCALE_SMONTHNAME11, LOCALE_SMONTHNAME12};
    // Windows counts the days from Monday; the conventions start with Sunday.
    static constexpr std::array<LCTYPE, 7> daysShort{LOCALE_SABBREVDAYNAME7, LOCALE_SABBREVDAYNAME1,
                                                     LOCALE_SABBREVDAYNAME2, LOCALE_SABBREVDAYNAME3,
                                                     LOCALE_SABBREVDAYNAME4, LOCALE_SABBREVDAYNAME5,
                                                     LOCALE_SABBREVDAYNAME6};
    // Turned like the short names, so that one index means the same day in both arrays.
    static constexpr std::array<LCTYPE, 7> daysLong{
        LOCALE_SDAYNAME7, LOCALE_SDAYNAME1, LOCALE_SDAYNAME2, LOCALE_SDAYNAME3,
        LOCALE_SDAYNAME4, LOCALE_SDAYNAME5, LOCALE_SDAYNAME6};
    for (std::size_t i = 0; i < 12; ++i) {
        readText(monthsShort[i], result.monthNamesShort[i]);
        readText(monthsLong[i], result.monthNamesLong[i]);
    }
    for (std::size_t i = 0; i < 7; ++i) {
        readText(daysShort[i], result.dayNamesShort[i]);
        readText(daysLong[i], result.dayNamesLong[i]);
    }
    return result;
}

Win32LocaleFormat::Win32LocaleFormat() : m_conventions(readUserConventions()) {}

LocaleConventions Win32LocaleFormat::conventions() const {
    std::lock_guard lock(m_mutex);
    return m_conventions;
}

// The settings are read before the lock is taken, so callers of conventions() wait only for the
// move and never for the system calls.
void Win32LocaleFormat::reload() {
    LocaleConventions fresh = readUserConventions();
    std::lock_guard lock(m_mutex);
    m_conventions = std::move(fresh);
}

}  // namespace tavrel::win32
