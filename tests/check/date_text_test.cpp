/*
 * Pins the exact text that formatDateCell, formatShortDate and formatTimeOfDay give for a date and
 * time under hand-built locale conventions, so no result depends on the machine's own locale. The
 * parameterised suite sends each table row through formatDateCell, covering patterns, separators,
 * clock styles and midnight. The two plain tests start from the same helper and then change fields
 * on one conventions object between checks, so their steps build on each other and their order
 * matters.
 */
#include "check/date_text.h"

#include <gtest/gtest.h>

#include "tests/fixtures/fake_platform.h"

namespace tavrel {
namespace {

// Fields not named here, such as the time separator, the designators and the era offset, keep the
// struct's defaults, and the expected texts rely on them. The three flags are adjacent bools, so
// swapping two still compiles.
LocaleConventions conventions(const std::string& pattern, const std::string& dateSep,
                              bool twelveHour, bool leadingZero, bool designatorFirst = false) {
    LocaleConventions c;
    c.shortDatePattern = pattern;
    c.dateSeparator = dateSep;
    c.twelveHourClock = twelveHour;
    c.hourLeadingZero = leadingZero;
    c.designatorFirst = designatorFirst;
    return c;
}

struct DateCase {
    const char* label;
    LocaleConventions conventions;
    LocalDateTime time;
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DateCase; a failing case then prints its label instead of raw bytes.
void PrintTo(const DateCase& c, std::ostream* os) {
    *os << c.label;
}

class DateCellTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateCellTest, Formats) {
    EXPECT_EQ(formatDateCell(GetParam().time, GetParam().conventions), GetParam().expected);
}

const LocalDateTime kMorning{1998, 7, 23, 11, 20, 22};

// A time of exactly 00:00:00 leaves the date alone, while two seconds later the cell ends in
// 12:00:02 AM. An unquoted slash in the pattern stands for the date separator, so dd/MM/yyyy with
// a dot gives 03.07.1998; a quoted one is literal, so 2001y12/03 keeps its slash although the
// separator is a dash.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateCellTest,
    ::testing::Values(DateCase{"us short", conventions("M/d/yy", "/", true, false), kMorning,
                               "7/23/98 11:20:22 AM"},
                      DateCase{"us midnight has no time",
                               conventions("M/d/yy", "/", true, false),
                               {1998, 7, 23, 0, 0, 0},
                               "7/23/98"},
                      DateCase{"one second past midnight",
                               conventions("M/d/yy", "/", true, false),
                               {1998, 7, 23, 0, 0, 2},
                               "7/23/98 12:00:02 AM"},
                      DateCase{"noon is PM",
                               conventions("M/d/yy", "/", true, false),
                               {1998, 7, 23, 12, 5, 0},
                               "7/23/98 12:05:00 PM"},
                      DateCase{"evening",
                               conventions("M/d/yy", "/", true, true),
                               {1998, 7, 3, 21, 5, 8},
                               "7/3/98 09:05:08 PM"},
                      DateCase{"german",
                               conventions("dd/MM/yyyy", ".", false, true),
                               {1998, 7, 3, 9, 5, 8},
                               "03.07.1998 09:05:08"},
                      DateCase{"24 hour without zero",
                               conventions("dd/MM/yyyy", "-", false, false),
                               {2001, 12, 3, 9, 5, 8},
                               "03-12-2001 9:05:08"},
                      DateCase{"designator first",
                               conventions("yyyy/MM/dd", "/", true, false, true),
                               {2001, 12, 3, 15, 5, 8},
                               "2001/12/03 PM 3:05:08"},
                      DateCase{"quoted literals stay",
                               conventions("yyyy'y'MM'/'dd", "-", false, true),
                               {2001, 12, 3, 0, 0, 0},
                               "2001y12/03"},
                      DateCase{"double quotes too",
                               conventions("d\"d\"M", "/", false, true),
                               {2001, 12, 3, 0, 0, 0},
                               "3d12"},
                      DateCase{"names",
                               conventions("ddd dd MMM yyyy", "/", false, true),
                               {2024, 2, 29, 0, 0, 0},
                               "Thu 29 Feb 2024"},
                      DateCase{"long names",
                               conventions("dddd, MMMM d", "/", false, true),
                               {2024, 3, 3, 0, 0, 0},
                               "Sunday, March 3"}));

TEST(DateTextTest, SeparatorsComeFromTheConventions) {
    auto c = conventions("M/d/yy", "/", false, true);
    c.timeSeparator = ".";
    EXPECT_EQ(formatTimeOfDay({1998, 7, 23, 11, 20, 22}, c), "11.20.22");
    c.amDesignator = "vorm.";
    // The designator shows only from here on: the check above ran on the 24-hour clock.
    c.twelveHourClock = true;
    EXPECT_EQ(formatTimeOfDay({1998, 7, 23, 11, 20, 22}, c), "11.20.22 vorm.");
}

// The era's year and the locale's digits: numbers below 100 in the locale's own form (as
// the C library has them), or its ten digits one for one (as Windows has them).
TEST(DateTextTest, EraYearsAndTheLocalesDigits) {
    auto c = conventions("dd/MM/yyyy", "/", false, true);
    c.eraYearOffset = 543;
    // 2026 + 543 = 2569; day and month are unaffected.
    EXPECT_EQ(formatDateCell({2026, 12, 22, 9, 5, 0}, c), "22/12/2569 09:05:00");
    c.eraYearOffset = 0;
    for (int n = 0; n < 100; ++n) {
        c.localeNumbers.push_back("<" + std::to_string(n) + ">");
    }
    c.dateInLocaleDigits = true;
    // Each number is looked up whole, so dd yields <2> without a padding zero, and the four-digit
    // year is split into 20 and 26.
    EXPECT_EQ(formatShortDate({2026, 1, 2, 0, 0, 0}, c), "<2>/<1>/<20><26>");
    c.timeInLocaleDigits = true;
    EXPECT_EQ(formatTimeOfDay({2026, 1, 2, 9, 5, 0}, c), "<9>:<5>:<0>");
    // Emptied so that the ten digits filled in next are the only table left.
    c.localeNumbers.clear();
    for (const char* digit : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}) {
        c.localeDigits.push_back(std::string("d") + digit);
    }
    // Mapped digit by digit, the padding zero is back: day 02 becomes d0d2.
    EXPECT_EQ(formatShortDate({2026, 1, 2, 0, 0, 0}, c), "d0d2/d0d1/d2d0d2d6");
    EXPECT_EQ(formatTimeOfDay({2026, 1, 2, 9, 5, 0}, c), "d0d9:d0d5:d0d0");
    c.dateInLocaleDigits = false;
    // The digit table is still filled, so the flag alone decides whether the date uses it.
    EXPECT_EQ(formatShortDate({2026, 1, 2, 0, 0, 0}, c), "02/01/2026");
}

}  // namespace
}  // namespace tavrel
