#pragma once
// Turns the C library's strftime-style locale formats into Tavrel's locale conventions:
// the date format into a short date pattern with "/" for the date separator, and the
// time format into the 12/24-hour, leading-zero and designator switches.

#include <optional>
#include <string>
#include <vector>

#include "platform/locale_format.h"

namespace tavrel {

// What of the locale besides the format decides how strftime prints it.
struct DateFormatTraits {
    bool alternativeDigits = false;  // ALT_DIGITS is set: %O conversions print other digits
    bool eras = false;               // ERA is set: %E conversions print the era's years
    // What %Ey adds to the Gregorian year, where one era covers every year a stamp can
    // have (1980 to 2107); nothing where eras change within them.
    std::optional<int> eraYearOffset{};
};

struct LanginfoFormats {
    std::string dateFormat;      // D_FMT, e.g. "%m/%d/%Y"
    std::string timeFormat;      // T_FMT, e.g. "%r" or "%H:%M:%S"
    std::string timeFormatAmPm;  // T_FMT_AMPM, e.g. "%I:%M:%S %p"
    std::string am = "AM";       // AM_STR
    std::string pm = "PM";       // PM_STR
    DateFormatTraits traits;
    // The numbers 0 to 99 as %O prints them, where ALT_DIGITS is set.
    std::vector<std::string> localeNumbers{};
};

struct DatePatternTranslation {
    std::string pattern;
    std::string separator;
    bool exact = false;         // every date prints exactly as strftime prints it
    bool localeDigits = false;  // its numbers are written in the locale's own digits
    bool eraYear = false;       // its year is the era's: the Gregorian one plus the offset
};

// The short date pattern that formats every date from 1980 to 2107 exactly as strftime
// formats it with the locale's date format and names, with the locale's own digits and
// its era's year where the format uses them (%Od, %Om, %Oy; %Ey of an era that covers
// those years). Where no pattern can (space padding, eras that change, week-based years,
// case changes), the nearest pattern that keeps the locale's order of day, month and
// year: the padding space left out, Western digits, the Gregorian year. Only a format that shows no
// day, month and year at all gives "M/d/yyyy".
DatePatternTranslation translateDateFormat(const std::string& dateFormat,
                                           DateFormatTraits traits = {});

// Fills the date and time fields of the conventions; names are left as they are.
LocaleConventions translateLanginfo(const LanginfoFormats& formats, LocaleConventions base = {});

}  // namespace tavrel
