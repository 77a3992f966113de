#pragma once
// The C library's broken-down time of a local date (its time of day left at midnight), for
// the tests that compare with what strftime prints.

#include <ctime>

#include "platform/calendar.h"
#include "platform/clock.h"

namespace tavrel::testing {

inline std::tm tmOf(const LocalDateTime& t) {
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_wday = weekday(t.year, t.month, t.day);
    tm.tm_yday =
        static_cast<int>(daysFromCivil(t.year, t.month, t.day) - daysFromCivil(t.year, 1, 1));
    return tm;
}

}  // namespace tavrel::testing
