/*
 * Checks the calendar arithmetic against fixed dates, then turns seconds since 1970 into civil
 * parts and adds them up again.
 */
#include "platform/calendar.h"

#include <gtest/gtest.h>

namespace tavrel {
namespace {

TEST(CalendarTest, DayCountsAroundKnownDates) {
    EXPECT_EQ(daysFromCivil(1970, 1, 1), 0);
    EXPECT_EQ(daysFromCivil(1969, 12, 31), -1);
    EXPECT_EQ(daysFromCivil(2000, 3, 1), 11017);
    EXPECT_EQ(weekday(1998, 7, 23), 4);  // a Thursday
    EXPECT_EQ(weekday(2024, 3, 3), 0);   // a Sunday
    EXPECT_EQ(daysInMonth(2024, 2), 29);
    EXPECT_EQ(daysInMonth(1900, 2), 28);
    EXPECT_EQ(daysInMonth(2000, 2), 29);
}

TEST(CalendarTest, SecondsRoundTripThroughCivilParts) {
    // Negative values need rounding down: -1 is 23:59:59 on day -1, and -86400 + 82800 + 3540 + 59
    // gives -1 again.
    for (std::int64_t s : {0LL, -1LL, 86399LL, 901192822LL, 4354819199LL, -315619200LL}) {
        const auto t = civilFromSeconds(s);
        EXPECT_EQ(daysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600LL +
                      t.minute * 60LL + t.second,
                  s);
    }
    EXPECT_EQ(civilFromSeconds(901192822), (LocalDateTime{1998, 7, 23, 11, 20, 22}));
}

}  // namespace
}  // namespace tavrel
