#pragma once
// Turns the C library's strftime-style locale formats into Tavrel's locale conventions:
// the date format into a short date pattern with "/" for the date separator, and the
// time format into the 12/24-hour, leading-zero and designator switches.

#include <string>
#include <vector>

#include "platform/locale_format.h"

namespace tavrel {

struct LanginfoFormats {
    std::string dateFormat;      // D_FMT, e.g. "%m/%d/%Y"
    std::string timeFormat;      // T_FMT, e.g. "%r" or "%H:%M:%S"
    std::string timeFormatAmPm;  // T_FMT_AMPM, e.g. "%I:%M:%S %p"
    std::string am = "AM";       // AM_STR
    std::string pm = "PM";       // PM_STR
};

struct DatePatternTranslation {
    std::string pattern;
    std::string separator;
};

DatePatternTranslation translateDateFormat(const std::string& dateFormat);

// Fills the date and time fields of the conventions; names are left as they are.
LocaleConventions translateLanginfo(const LanginfoFormats& formats, LocaleConventions base = {});

}  // namespace tavrel
