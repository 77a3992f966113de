#include "platform/posix/langinfo_translation.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace tavrel {

namespace {

// One piece of a strftime format: a conversion (with its flag) or literal text.
struct Piece {
    bool conversion = false;
    char spec = 0;
    bool noPadding = false;  // the glibc "-" flag
    char modifier = 0;       // E or O
    std::string text;
};

std::vector<Piece> parse(const std::string& format) {
    std::vector<Piece> pieces;
    std::size_t i = 0;
    while (i < format.size()) {
        if (format[i] != '%' || i + 1 >= format.size()) {
            if (pieces.empty() || pieces.back().conversion) {
                pieces.push_back({});
            }
            pieces.back().text += format[i++];
            continue;
        }
        ++i;
        Piece piece;
        piece.conversion = true;
        // Flags, width and the E/O modifiers.
        while (i < format.size() && std::string("-_0^#").find(format[i]) != std::string::npos) {
            piece.noPadding = piece.noPadding || format[i] == '-' || format[i] == '_';
            ++i;
        }
        while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
            ++i;
        }
        if (i < format.size() && (format[i] == 'E' || format[i] == 'O')) {
            piece.modifier = format[i++];
        }
        if (i >= format.size()) {
            break;
        }
        piece.spec = format[i++];
        if (piece.spec == '%') {
            if (pieces.empty() || pieces.back().conversion) {
                pieces.push_back({});
            }
            pieces.back().text += '%';
            continue;
        }
        pieces.push_back(piece);
    }
    return pieces;
}

std::string expandComposites(const std::string& format, const std::string& amPmFormat) {
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            const char spec = format[i + 1];
            if (spec == 'D') {
                out += "%m/%d/%y";
            } else if (spec == 'F') {
                out += "%Y-%m-%d";
            } else if (spec == 'T') {
                out += "%H:%M:%S";
            } else if (spec == 'R') {
                out += "%H:%M";
            } else if (spec == 'r') {
                out += amPmFormat.empty() ? std::string("%I:%M:%S %p") : amPmFormat;
            } else {
                out += format.substr(i, 2);
            }
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

// One piece of a date format: literal text, or a conversion with its padding flag and
// its E or O modifier.
struct DatePiece {
    bool conversion = false;
    char spec = 0;
    char padding = 0;  // '-' none, '_' spaces, '0' zeros, 0 the conversion's own
    char modifier = 0;
    std::string text;
};

void addLiteral(std::vector<DatePiece>& pieces, const std::string& text) {
    if (pieces.empty() || pieces.back().conversion) {
        pieces.push_back({});
    }
    pieces.back().text += text;
}

// How closely a date format is followed: exactly (every date prints as strftime prints
// it), or keeping the locale's order of day, month and year with Western digits and the
// Gregorian year where the locale's own digits, eras or padding cannot be had.
enum class Fidelity { exact, order };

// Splits a date format into pieces, with %D and %F expanded. For an exact translation,
// false for what cannot be followed: a case flag, a field width, a lone "%" at the end;
// keeping the order, case flags and widths are dropped and a lone "%" is literal text.
bool parseDateFormat(const std::string& format, std::vector<DatePiece>& pieces, Fidelity fidelity) {
    const bool exact = fidelity == Fidelity::exact;
    std::size_t i = 0;
    while (i < format.size()) {
        if (format[i] != '%') {
            addLiteral(pieces, std::string(1, format[i++]));
            continue;
        }
        ++i;
        DatePiece piece;
        piece.conversion = true;
        while (i < format.size() && std::string("-_0^#").find(format[i]) != std::string::npos) {
            if (format[i] == '^' || format[i] == '#') {
                if (exact) {
                    return false;  // upper or swapped case: the names would not match
                }
                ++i;
                continue;
            }
            piece.padding = format[i++];
        }
        if (i < format.size() && format[i] >= '1' && format[i] <= '9') {
            if (exact) {
                return false;
            }
            while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
                ++i;
            }
        }
        if (i < format.size() && (format[i] == 'E' || format[i] == 'O')) {
            piece.modifier = format[i++];
        }
        if (i >= format.size()) {
            if (exact) {
                return false;
            }
            addLiteral(pieces, "%");
            break;
        }
        piece.spec = format[i++];
        const bool plain = piece.padding == 0 && piece.modifier == 0;
        switch (piece.spec) {
            case '%':
                addLiteral(pieces, "%");
                break;
            case 'n':
                addLiteral(pieces, "\n");
                break;
            case 't':
                addLiteral(pieces, "\t");
                break;
            case 'D':
                if ((exact && !plain) || !parseDateFormat("%m/%d/%y", pieces, fidelity)) {
                    return false;
                }
                break;
            case 'F':
                if ((exact && !plain) || !parseDateFormat("%Y-%m-%d", pieces, fidelity)) {
                    return false;
                }
                break;
            default:
                pieces.push_back(piece);
                break;
        }
    }
    return true;
}

// What the letters of a pattern take from the locale besides the numbers and names.
struct FieldTraits {
    bool localeDigits = false;
    bool eraYear = false;
};

// The pattern letters of one conversion, or nothing when no letters print what strftime
// prints for it. %C is handled with the %y after it.
std::optional<std::string> exactFieldOf(const DatePiece& piece, DateFormatTraits traits,
                                        FieldTraits* uses = nullptr) {
    if (piece.modifier == 'O' && traits.alternativeDigits &&
        std::string("dmye").find(piece.spec) != std::string::npos) {
        // The locale's own form of the number: the padding is that form's own.
        if (uses != nullptr) {
            uses->localeDigits = true;
        }
        return std::string(piece.spec == 'm' ? "MM" : piece.spec == 'y' ? "yy" : "dd");
    }
    if (piece.modifier == 'O' &&
        (traits.alternativeDigits || std::string("bBh").find(piece.spec) != std::string::npos)) {
        return std::nullopt;  // other digits, or the alternative (nominative) month names
    }
    if (piece.modifier == 'E' && traits.eras) {
        if (piece.spec == 'y' && traits.eraYearOffset && piece.padding == 0) {
            if (uses != nullptr) {
                uses->eraYear = true;
            }
            return std::string("yyyy");
        }
        return std::nullopt;
    }
    const char pad = piece.padding;
    switch (piece.spec) {
        case 'd':
        case 'm': {
            const std::string letter = piece.spec == 'd' ? "d" : "M";
            if (pad == '_') {
                return std::nullopt;
            }
            return pad == '-' ? letter : letter + letter;
        }
        case 'e':  // the day padded with a space unless a flag says otherwise
            if (pad == '-') {
                return std::string("d");
            }
            if (pad == '0') {
                return std::string("dd");
            }
            return std::nullopt;
        case 'y':
            if (pad == '-' || pad == '_') {
                return std::nullopt;
            }
            return std::string("yy");
        case 'Y':  // four digits for every year a stamp can have
            return std::string("yyyy");
        case 'b':
        case 'h':
            return std::string("MMM");
        case 'B':
            return std::string("MMMM");
        case 'a':
            return std::string("ddd");
        case 'A':
            return std::string("dddd");
        default:
            // %C alone, the week-based year, week and day numbers, %x, and parts of the
            // time of day have no pattern letters.
            return std::nullopt;
    }
}

// The nearest pattern letters of one conversion, keeping what it shows: a day, a month,
// a year or a name. A space-padded number loses its padding space, other digits become
// Western ones, a year of an era becomes the Gregorian year. An empty text for what shows
// none of them (week and day numbers, parts of the time), which is left out.
std::string nearestFieldOf(const DatePiece& piece, DateFormatTraits traits) {
    const char pad = piece.padding;
    const bool unpadded = pad == '-' || pad == '_';
    switch (piece.spec) {
        case 'd':
            return unpadded ? "d" : "dd";
        case 'e':
            return pad == '0' ? "dd" : "d";
        case 'm':
            return unpadded ? "M" : "MM";
        case 'y':
            // The year within an era runs from 1 upwards: two Gregorian digits would read
            // as another year, so the era's year becomes the whole Gregorian one.
            return piece.modifier == 'E' && traits.eras ? "yyyy" : "yy";
        case 'g':
            return "yy";
        case 'Y':
        case 'G':
            return "yyyy";
        case 'b':
        case 'h':
            return "MMM";
        case 'B':
            return "MMMM";
        case 'a':
            return "ddd";
        case 'A':
            return "dddd";
        default:
            return {};
    }
}

// Pattern letters that would run together into one field: the same letter.
bool sameField(const std::string& a, const std::string& b) {
    return !a.empty() && !b.empty() && a.back() == b.front();
}

// Literal text in quotes. formatShortDate has no escape inside quotes, so a single quote
// stands in double quotes and everything else in single quotes.
std::string quoted(const std::string& literal) {
    std::string out;
    std::size_t i = 0;
    while (i < literal.size()) {
        if (literal[i] == '\'') {
            out += "\"'\"";
            ++i;
            continue;
        }
        const auto end = std::min(literal.find('\'', i), literal.size());
        out += '\'';
        out.append(literal, i, end - i);
        out += '\'';
        i = end;
    }
    return out;
}

// The one separator that stands between the hours and the minutes and, where the format
// shows seconds, between the minutes and the seconds; ":" where the format has none, or
// different ones ("%H時%M分%S秒"), since the time is built from a single separator.
std::string timeSeparatorAfterHour(const std::vector<Piece>& pieces, std::size_t hour) {
    const auto literalAt = [&pieces](std::size_t i) -> const std::string* {
        return i < pieces.size() && !pieces[i].conversion ? &pieces[i].text : nullptr;
    };
    const auto conversionAt = [&pieces](std::size_t i, char spec) {
        return i < pieces.size() && pieces[i].conversion && pieces[i].spec == spec;
    };
    const std::string* first = literalAt(hour + 1);
    if (first == nullptr || !conversionAt(hour + 2, 'M')) {
        return ":";
    }
    const std::string* second = literalAt(hour + 3);
    if (second != nullptr && conversionAt(hour + 4, 'S')) {
        return *second == *first ? *first : ":";
    }
    return conversionAt(hour + 3, 'S') ? ":" : *first;
}

DatePatternTranslation fallbackPattern() {
    return {"M/d/yyyy", "/", false};
}

// The pattern as fields and literals, %C%y taken together as the four-digit year; false
// when an exact translation is asked for and a conversion has none.
struct PatternPart {
    bool field;
    std::string text;
};

bool patternParts(const std::vector<DatePiece>& pieces, DateFormatTraits traits, Fidelity fidelity,
                  std::vector<PatternPart>& parts, FieldTraits* uses = nullptr,
                  bool* trimmed = nullptr) {
    const bool exact = fidelity == Fidelity::exact;
    // A conversion left out takes the literal after it along (its separator).
    bool dropLiteral = false;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const DatePiece& p = pieces[i];
        if (!p.conversion) {
            if (!std::exchange(dropLiteral, false)) {
                parts.push_back({false, p.text});
            }
            continue;
        }
        dropLiteral = false;
        const bool yearFollows =
            i + 1 < pieces.size() && pieces[i + 1].conversion && pieces[i + 1].spec == 'y';
        if (p.spec == 'C') {
            if (!exact) {
                // The century (or with an era, the era's name) and the year after it are
                // the Gregorian year; a century alone shows no date part.
                if (yearFollows) {
                    parts.push_back({true, "yyyy"});
                    ++i;
                } else {
                    dropLiteral = true;
                }
                continue;
            }
            DatePiece century = p;
            century.spec = 'y';
            const bool twoDigits = p.padding == 0 || p.padding == '0';
            if (!twoDigits || !yearFollows || exactFieldOf(century, traits) != std::string("yy") ||
                exactFieldOf(pieces[i + 1], traits) != std::string("yy")) {
                return false;
            }
            parts.push_back({true, "yyyy"});
            ++i;
            continue;
        }
        if (exact) {
            const auto field = exactFieldOf(p, traits, uses);
            if (!field) {
                return false;
            }
            parts.push_back({true, *field});
        } else if (const std::string field = nearestFieldOf(p, traits); !field.empty()) {
            parts.push_back({true, field});
        } else {
            dropLiteral = true;
        }
    }
    // Blank text that only led up to what was left out.
    while (!parts.empty() && !parts.back().field &&
           parts.back().text.find_first_not_of(" \t\n") == std::string::npos) {
        parts.pop_back();
        if (trimmed != nullptr) {
            *trimmed = true;
        }
    }
    return true;
}

// A day, a month and a year field: what a date cell needs to be read.
bool showsDayMonthAndYear(const std::vector<PatternPart>& parts) {
    bool day = false;
    bool month = false;
    bool year = false;
    for (const PatternPart& part : parts) {
        if (part.field) {
            day = day || part.text == "d" || part.text == "dd";
            month = month || part.text.front() == 'M';
            year = year || part.text.front() == 'y';
        }
    }
    return day && month && year;
}

DatePatternTranslation patternOf(const std::vector<PatternPart>& parts) {
    // The date separator is the first one-character literal that stands between two
    // fields and is punctuation; every literal equal to it prints as "/".
    std::string separator;
    for (std::size_t i = 1; i + 1 < parts.size(); ++i) {
        if (!parts[i].field && parts[i].text.size() == 1 && parts[i - 1].field &&
            parts[i + 1].field && std::string("/.-,").find(parts[i].text) != std::string::npos) {
            separator = parts[i].text;
            break;
        }
    }

    DatePatternTranslation result;
    result.separator = separator.empty() ? std::string("/") : separator;
    std::string previousField;
    for (const PatternPart& part : parts) {
        if (!part.field) {
            result.pattern +=
                (!separator.empty() && part.text == separator) ? "/" : quoted(part.text);
            previousField.clear();
            continue;
        }
        if (sameField(previousField, part.text)) {
            result.pattern += "''";  // an empty literal keeps "%m%m" from reading as "MMMM"
        }
        result.pattern += part.text;
        previousField = part.text;
    }
    return result;
}

}  // namespace

DatePatternTranslation translateDateFormat(const std::string& dateFormat, DateFormatTraits traits) {
    {
        std::vector<DatePiece> pieces;
        std::vector<PatternPart> parts;
        FieldTraits uses;
        bool trimmed = false;
        // Blanks left out at the end are no longer what strftime prints: such a pattern is
        // the nearest one, which must show a day, a month and a year.
        if (parseDateFormat(dateFormat, pieces, Fidelity::exact) &&
            patternParts(pieces, traits, Fidelity::exact, parts, &uses, &trimmed) &&
            std::any_of(parts.begin(), parts.end(), [](const PatternPart& p) { return p.field; }) &&
            (!trimmed || showsDayMonthAndYear(parts))) {
            DatePatternTranslation result = patternOf(parts);
            result.exact = !trimmed;
            result.localeDigits = uses.localeDigits;
            result.eraYear = uses.eraYear;
            return result;
        }
    }
    std::vector<DatePiece> pieces;
    std::vector<PatternPart> parts;
    if (!parseDateFormat(dateFormat, pieces, Fidelity::order) ||
        !patternParts(pieces, traits, Fidelity::order, parts) || !showsDayMonthAndYear(parts)) {
        return fallbackPattern();
    }
    return patternOf(parts);
}

LocaleConventions translateLanginfo(const LanginfoFormats& formats, LocaleConventions base) {
    LocaleConventions c = std::move(base);
    const auto date = translateDateFormat(formats.dateFormat, formats.traits);
    c.shortDatePattern = date.pattern;
    c.dateSeparator = date.separator;
    c.eraYearOffset = date.eraYear ? formats.traits.eraYearOffset.value_or(0) : 0;
    const bool haveNumbers =
        formats.traits.alternativeDigits && formats.localeNumbers.size() >= 100;
    c.localeNumbers = haveNumbers ? formats.localeNumbers : std::vector<std::string>{};
    c.dateInLocaleDigits = haveNumbers && date.localeDigits;
    c.timeInLocaleDigits = false;

    const auto pieces = parse(expandComposites(formats.timeFormat, formats.timeFormatAmPm));
    c.twelveHourClock = false;
    c.hourLeadingZero = true;
    // By count: GCC 12 at -O2 takes the assignment of a literal for an overlapping copy.
    c.timeSeparator.assign(1, ':');
    c.designatorFirst = false;
    bool hourSeen = false;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const auto& p = pieces[i];
        if (!p.conversion) {
            continue;
        }
        if (!hourSeen && std::string("HkIl").find(p.spec) != std::string::npos) {
            hourSeen = true;
            c.twelveHourClock = p.spec == 'I' || p.spec == 'l';
            c.hourLeadingZero = !p.noPadding && (p.spec == 'H' || p.spec == 'I');
            c.timeSeparator = timeSeparatorAfterHour(pieces, i);
            c.timeInLocaleDigits = haveNumbers && p.modifier == 'O';
        } else if (p.spec == 'p' || p.spec == 'P') {
            c.designatorFirst = !hourSeen;
        }
    }
    c.amDesignator = formats.am;
    c.pmDesignator = formats.pm;
    return c;
}

}  // namespace tavrel
