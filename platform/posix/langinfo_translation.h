#pragma once
// Turns the C library's strftime-style locale formats into Tavrel's locale conventions:
// the date format into a short date pattern with "/" for the date separator, and the
// time format into the 12/24-hour, leading-zero and designator switches.

#include <string>
#include <vector>

#include "platform/locale_format.h"

namespace tavrel {

// What of the locale besides the format decides how strftime prints it.
struct DateFormatTraits {
    bool alternativeDigits = false;  // ALT_DIGITS is set: %O conversions print other digits
    bool eras = false;               // ERA is set: %E conversions print the era's years
};

struct LanginfoFormats {
    std::string dateFormat;      // D_FMT, e.g. "%m/%d/%Y"
    std::string timeFormat;      // T_FMT, e.g. "%r" or "%H:%M:%S"
    std::string timeFormatAmPm;  // T_FMT_AMPM, e.g. "%I:%M:%S %p"
    std::string am = "AM";       // AM_STR
    std::string pm = "PM";       // PM_STR
    DateFormatTraits traits;
};

struct DatePatternTranslation {
    std::string pattern;
    std::string separator;
    bool exact = false;  // every date prints exactly as strftime prints it
};

// The short date pattern that formats every date from 1980 to 2107 exactly as strftime
// formats it with the locale's date format and names. Where no pattern can (space
// padding, other digits, eras, week-based years, case changes), the nearest pattern that
// keeps the locale's order of day, month and year: the padding space left out, Western
// digits, the Gregorian year. Only a format that shows no day, month and year at all
// gives "M/d/yyyy".
DatePatternTranslation translateDateFormat(const std::string& dateFormat,
                                           DateFormatTraits traits = {});

// Fills the date and time fields of the conventions; names are left as they are.
LocaleConventions translateLanginfo(const LanginfoFormats& formats, LocaleConventions base = {});

}  // namespace tavrel
