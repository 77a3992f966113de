#pragma once
// The locale seam: the user's conventions for showing a date and a time of day.

#include <array>
#include <string>
#include <vector>

namespace tavrel {

struct LocaleConventions {
    // Short date pattern: d, dd, M, MM, yy, yyyy (and ddd, dddd, MMM, MMMM for names),
    // text in single or double quotes as literal, "/" for the date separator.
    std::string shortDatePattern = "M/d/yy";
    std::string dateSeparator = "/";
    std::string timeSeparator = ":";
    bool twelveHourClock = true;
    bool hourLeadingZero = false;
    std::string amDesignator = "AM";
    std::string pmDesignator = "PM";
    bool designatorFirst = false;  // "AM 11:20:22" rather than "11:20:22 AM"
    // Added to the Gregorian year where the short date shows the year of the locale's era
    // or calendar (the Thai Buddhist era: 543, so 2026 is 2569).
    int eraYearOffset = 0;
    // The numbers 0 to 99 as the locale writes them in its own digits ("۰۰" ... "۹۹"),
    // empty for Western digits; used for the numbers of the short date and of the time
    // where the locale's own formats use them.
    std::vector<std::string> localeNumbers;
    // Or, where the locale's numbers are its digits one for one (Windows' native digits),
    // the ten digits 0 to 9; used as localeNumbers are.
    std::vector<std::string> localeDigits;
    bool dateInLocaleDigits = false;
    bool timeInLocaleDigits = false;
    std::array<std::string, 12> monthNamesShort{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<std::string, 12> monthNamesLong{"January",   "February", "March",    "April",
                                               "May",       "June",     "July",     "August",
                                               "September", "October",  "November", "December"};
    std::array<std::string, 7> dayNamesShort{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::array<std::string, 7> dayNamesLong{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
    friend bool operator==(const LocaleConventions&, const LocaleConventions&) = default;
};

class LocaleFormat {
public:
    virtual ~LocaleFormat() = default;
    // The conventions as last read from the system.
    virtual LocaleConventions conventions() const = 0;
    // Reads the conventions again, after the system announced a change of them.
    virtual void reload() = 0;
};

}  // namespace tavrel
