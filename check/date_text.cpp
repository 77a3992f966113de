/*
 * Builds the text of a date cell. formatDateCell joins formatShortDate, which walks the locale's
 * date pattern from left to right, and formatTimeOfDay, which assembles the time from separate
 * locale settings. Both first write a number in Western digits, padded or not, and pass it through
 * localeNumber, which swaps in the locale's digits when asked.
 */
#include "check/date_text.h"

#include "platform/calendar.h"

namespace tavrel {

namespace {

std::string twoDigits(int value) {
    // The remainder also cuts a year to its last two digits: 2024 gives "24", 5 gives "05".
    std::string text = std::to_string(value % 100);
    return text.size() < 2 ? "0" + text : text;
}

// A number of the date or the time in the locale's own digits where it writes them so:
// the locale's own form of a number below 100, and a larger one by its pairs of digits.
std::string localeNumber(int value, const std::string& western, const LocaleConventions& c,
                         bool inLocaleDigits) {
    const auto& numbers = c.localeNumbers;
    if (!inLocaleDigits || value < 0) {
        return western;
    }
    // With only ten digits to go by, the text is translated character by character, so a leading
    // zero survives.
    if (numbers.empty() && c.localeDigits.size() == 10) {
        std::string text;
        for (const char digit : western) {
            text += digit >= '0' && digit <= '9'
                        ? c.localeDigits[static_cast<std::size_t>(digit - '0')]
                        : std::string(1, digit);
        }
        return text;
    }
    if (numbers.empty()) {
        return western;
    }
    // The table is indexed by value, so "5" and "05" both give numbers[5].
    if (static_cast<std::size_t>(value) < numbers.size() && western.size() <= 2) {
        return numbers[static_cast<std::size_t>(value)];
    }
    // With fewer than 100 entries, a pair such as 99 would index past the table.
    if (numbers.size() < 100) {
        return western;
    }
    // Four digits as two pairs, each in the locale's two-digit form.
    std::string text;
    // 2024 becomes numbers[20] followed by numbers[24]; an odd length is padded first, so 543 is
    // read as 05 and 43.
    std::string rest = western;
    if (rest.size() % 2 != 0) {
        rest.insert(0, 1, '0');
    }
    for (std::size_t i = 0; i < rest.size(); i += 2) {
        text += numbers[static_cast<std::size_t>(std::stoi(rest.substr(i, 2)))];
    }
    return text;
}

// Either letter counts, so mixed case forms one run. The callers start on a matching letter, so
// the result is at least 1 and their loop moves on.
std::size_t runLength(const std::string& text, std::size_t from, char a, char b) {
    std::size_t end = from;
    while (end < text.size() && (text[end] == a || text[end] == b)) {
        ++end;
    }
    return end - from;
}

}  // namespace

std::string formatShortDate(const LocalDateTime& t, const LocaleConventions& c) {
    const std::string& pattern = c.shortDatePattern;
    std::string out;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char ch = pattern[i];
        if (ch == '\'' || ch == '"') {
            // Quoted text is copied without its quotes; an unclosed quote takes the rest of the
            // pattern, and an empty pair adds nothing.
            const auto close = pattern.find(ch, i + 1);
            const auto end = close == std::string::npos ? pattern.size() : close;
            out += pattern.substr(i + 1, end - i - 1);
            i = close == std::string::npos ? pattern.size() : close + 1;
        } else if (ch == '/') {
            out += c.dateSeparator;
            ++i;
        } else if (ch == 'd' || ch == 'D') {
            const auto n = runLength(pattern, i, 'd', 'D');
            if (n <= 2) {
                out += localeNumber(t.day, n == 1 ? std::to_string(t.day) : twoDigits(t.day), c,
                                    c.dateInLocaleDigits);
            } else {
                const auto wd = static_cast<std::size_t>(weekday(t.year, t.month, t.day));
                out += n == 3 ? c.dayNamesShort[wd] : c.dayNamesLong[wd];
            }
            i += n;
        } else if (ch == 'M' || ch == 'm') {
            const auto n = runLength(pattern, i, 'M', 'm');
            // Names are indexed from 0, so the month must be 1 to 12; a 0 would wrap to a huge
            // index.
            const auto month = static_cast<std::size_t>(t.month - 1);
            if (n <= 2) {
                out += localeNumber(t.month, n == 1 ? std::to_string(t.month) : twoDigits(t.month),
                                    c, c.dateInLocaleDigits);
            } else {
                out += n == 3 ? c.monthNamesShort[month] : c.monthNamesLong[month];
            }
            i += n;
        } else if (ch == 'y' || ch == 'Y') {
            const auto n = runLength(pattern, i, 'y', 'Y');
            // The offset goes in before shortening: 2024 with an offset of 543 is 2567, shown as
            // 67 for one or two letters.
            const int year = t.year + c.eraYearOffset;
            out += n <= 2 ? localeNumber(year % 100, twoDigits(year), c, c.dateInLocaleDigits)
                          : localeNumber(year, std::to_string(year), c, c.dateInLocaleDigits);
            i += n;
        } else {
            out += ch;
            ++i;
        }
    }
    return out;
}

std::string formatTimeOfDay(const LocalDateTime& t, const LocaleConventions& c) {
    int hour = t.hour;
    if (c.twelveHourClock) {
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        hour = hour % 12 == 0 ? 12 : hour % 12;
    }
    const auto number = [&c](int value, const std::string& western) {
        return localeNumber(value, western, c, c.timeInLocaleDigits);
    };
    std::string text = number(hour, c.hourLeadingZero ? twoDigits(hour) : std::to_string(hour));
    text += c.timeSeparator + number(t.minute, twoDigits(t.minute)) + c.timeSeparator +
            number(t.second, twoDigits(t.second));
    if (c.twelveHourClock) {
        // Tested on t.hour, since the folded hour no longer tells morning from afternoon.
        const std::string& designator = t.hour < 12 ? c.amDesignator : c.pmDesignator;
        text = c.designatorFirst ? designator + " " + text : text + " " + designator;
    }
    return text;
}

std::string formatDateCell(const LocalDateTime& t, const LocaleConventions& c) {
    std::string text = formatShortDate(t, c);
    if (t.hour != 0 || t.minute != 0 || t.second != 0) {
        text += ' ';
        text += formatTimeOfDay(t, c);
    }
    return text;
}

}  // namespace tavrel
