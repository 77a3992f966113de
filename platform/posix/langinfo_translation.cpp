#include "platform/posix/langinfo_translation.h"

namespace tavrel {

namespace {

// One piece of a strftime format: a conversion (with its flag) or literal text.
struct Piece {
    bool conversion = false;
    char spec = 0;
    bool noPadding = false;  // the glibc "-" flag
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
            ++i;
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

std::string quoted(const std::string& literal) {
    const char quote = literal.find('\'') == std::string::npos ? '\'' : '"';
    return quote + literal + quote;
}

}  // namespace

DatePatternTranslation translateDateFormat(const std::string& dateFormat) {
    const auto pieces = parse(expandComposites(dateFormat, {}));

    // The date separator is the first one-character literal that stands between two
    // fields and is punctuation; every run equal to it prints as "/".
    std::string separator;
    for (std::size_t i = 1; i + 1 < pieces.size(); ++i) {
        const auto& p = pieces[i];
        if (!p.conversion && p.text.size() == 1 && pieces[i - 1].conversion &&
            pieces[i + 1].conversion && std::string("/.-,").find(p.text) != std::string::npos) {
            separator = p.text;
            break;
        }
    }

    DatePatternTranslation result;
    result.separator = separator.empty() ? std::string("/") : separator;
    for (const auto& p : pieces) {
        if (!p.conversion) {
            result.pattern += (!separator.empty() && p.text == separator) ? "/" : quoted(p.text);
            continue;
        }
        switch (p.spec) {
            case 'd':
                result.pattern += p.noPadding ? "d" : "dd";
                break;
            case 'e':
                result.pattern += "d";
                break;
            case 'm':
                result.pattern += p.noPadding ? "M" : "MM";
                break;
            case 'y':
                result.pattern += "yy";
                break;
            case 'Y':
            case 'G':
                result.pattern += "yyyy";
                break;
            case 'b':
            case 'h':
                result.pattern += "MMM";
                break;
            case 'B':
                result.pattern += "MMMM";
                break;
            case 'a':
                result.pattern += "ddd";
                break;
            case 'A':
                result.pattern += "dddd";
                break;
            default:
                break;  // no equivalent in a short date pattern
        }
    }
    return result;
}

LocaleConventions translateLanginfo(const LanginfoFormats& formats, LocaleConventions base) {
    LocaleConventions c = std::move(base);
    const auto date = translateDateFormat(formats.dateFormat);
    c.shortDatePattern = date.pattern;
    c.dateSeparator = date.separator;

    const auto pieces = parse(expandComposites(formats.timeFormat, formats.timeFormatAmPm));
    c.twelveHourClock = false;
    c.hourLeadingZero = true;
    c.timeSeparator = ":";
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
            if (i + 1 < pieces.size() && !pieces[i + 1].conversion) {
                c.timeSeparator = pieces[i + 1].text;
            }
        } else if (p.spec == 'p' || p.spec == 'P') {
            c.designatorFirst = !hourSeen;
        }
    }
    c.amDesignator = formats.am;
    c.pmDesignator = formats.pm;
    return c;
}

}  // namespace tavrel
