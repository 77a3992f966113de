#include "platform/posix/langinfo_translation.h"

#include <ctime>
#include <vector>

#include <gtest/gtest.h>

#include "check/date_text.h"
#include "platform/calendar.h"
#include "tests/platform/broken_down_time.h"

namespace tavrel {
namespace {

struct DateFormatCase {
    const char* format;
    const char* pattern;
    const char* separator;
};

void PrintTo(const DateFormatCase& c, std::ostream* os) {
    *os << c.format;
}

class DateFormatTranslationTest : public ::testing::TestWithParam<DateFormatCase> {};

TEST_P(DateFormatTranslationTest, Translates) {
    const auto result = translateDateFormat(GetParam().format);
    EXPECT_EQ(result.pattern, GetParam().pattern);
    EXPECT_EQ(result.separator, GetParam().separator);
}

INSTANTIATE_TEST_SUITE_P(
    RealFormats, DateFormatTranslationTest,
    ::testing::Values(DateFormatCase{"%m/%d/%Y", "MM/dd/yyyy", "/"},  // en_US
                      DateFormatCase{"%d.%m.%Y", "dd/MM/yyyy", "."},  // de_DE
                      DateFormatCase{"%Y-%m-%d", "yyyy/MM/dd", "-"},  // sv_SE
                      DateFormatCase{"%d/%m/%y", "dd/MM/yy", "/"},    // en_GB
                      DateFormatCase{"%D", "MM/dd/yy", "/"},          // POSIX
                      DateFormatCase{"%F", "yyyy/MM/dd", "-"},
                      DateFormatCase{"%-e.%-m.%Y", "d/M/yyyy", "."},    // no padding
                      DateFormatCase{"%d.%m.%Y.", "dd/MM/yyyy/", "."},  // hr_HR
                      DateFormatCase{"%Y\xe5\xb9\xb4%m\xe6\x9c\x88%d\xe6\x97\xa5",
                                     "yyyy'\xe5\xb9\xb4'MM'\xe6\x9c\x88'dd'\xe6\x97\xa5'",
                                     "/"},  // ja_JP
                      DateFormatCase{"%a %d %b %Y", "ddd' 'dd' 'MMM' 'yyyy", "/"},
                      DateFormatCase{"%Ey", "yy", "/"},  // modifier skipped
                      DateFormatCase{"%d de %B", "dd' de 'MMMM", "/"}));

// Dates across the range a stamp can hold: one- and two-digit days and months, every
// month and weekday name, years on both sides of 2000.
std::vector<LocalDateTime> sampleDates() {
    std::vector<LocalDateTime> dates;
    for (const int year : {1980, 1998, 2000, 2005, 2024, 2107}) {
        for (int month = 1; month <= 12; ++month) {
            for (const int day : {1, 9, 10, 28}) {
                dates.push_back({year, month, day, 0, 0, 0});
            }
        }
    }
    return dates;
}

using testing::tmOf;

std::string strftimeText(const std::string& format, const LocalDateTime& t) {
    const std::tm tm = tmOf(t);
    char buffer[256];
    const std::size_t n = std::strftime(buffer, sizeof buffer, format.c_str(), &tm);
    return std::string(buffer, n);
}

struct StrftimeCase {
    const char* format;
    bool exact;
    DateFormatTraits traits = {};
    // Where no pattern prints what strftime prints: the nearest one, in the same order.
    const char* nearest = nullptr;
    const char* nearestSeparator = "/";
};

void PrintTo(const StrftimeCase& c, std::ostream* os) {
    *os << c.format;
}

class TranslatedPatternTest : public ::testing::TestWithParam<StrftimeCase> {};

// The translated pattern formats every date as strftime formats it (the C locale's names
// are the conventions' default names); what cannot be followed exactly gives the nearest
// pattern in the locale's order, or M/d/yyyy for a format without day, month and year.
TEST_P(TranslatedPatternTest, FormatsDatesAsStrftimeDoes) {
    const StrftimeCase& c = GetParam();
    const auto translation = translateDateFormat(c.format, c.traits);
    EXPECT_EQ(translation.exact, c.exact) << translation.pattern;
    if (!c.exact) {
        EXPECT_EQ(translation.pattern, c.nearest);
        EXPECT_EQ(translation.separator, c.nearestSeparator);
        return;
    }
    LocaleConventions conventions;
    conventions.shortDatePattern = translation.pattern;
    conventions.dateSeparator = translation.separator;
    for (const LocalDateTime& date : sampleDates()) {
        ASSERT_EQ(formatShortDate(date, conventions), strftimeText(c.format, date))
            << translation.pattern << " on " << date.year << "-" << date.month << "-" << date.day;
    }
}

// Eras that change within the years a stamp can have: no one offset gives their years.
const DateFormatTraits eras{false, true, std::nullopt};
const DateFormatTraits otherDigitsAndEras{true, true, std::nullopt};

INSTANTIATE_TEST_SUITE_P(
    Formats, TranslatedPatternTest,
    ::testing::Values(
        StrftimeCase{"%m/%d/%Y", true}, StrftimeCase{"%d.%m.%Y.", true},
        StrftimeCase{"%-d/%-m/%y", true}, StrftimeCase{"%d. %m. %y", true},
        StrftimeCase{"%d/%m-%Y", true}, StrftimeCase{"%D", true}, StrftimeCase{"%F", true},
        StrftimeCase{"%a, %Y.eko %bren %da", true},  // letters in the literal text
        StrftimeCase{"%A %d %B %Y", true}, StrftimeCase{"%d %b, %Y", true},
        // Conversions that run together, and literals holding quote characters.
        StrftimeCase{"%m%m", true}, StrftimeCase{"%d%d", true}, StrftimeCase{"%y%Y", true},
        StrftimeCase{"%Y%m%d", true}, StrftimeCase{"%d 'de' %B", true},
        StrftimeCase{"%d \"%m\" %Y", true}, StrftimeCase{"%d '\"' %m \"'\" %Y", true},
        StrftimeCase{"''%d\"\"", true}, StrftimeCase{"100%% %d%n%m%t%Y", true},
        // Padding: %e pads with a space unless a flag says otherwise; where a space pads,
        // the nearest pattern leaves it out.
        StrftimeCase{"%-e.%m.%Y", true}, StrftimeCase{"%0e.%m.%Y", true},
        StrftimeCase{"%0d/%0m", true},
        StrftimeCase{"%e.%m.%Y", false, {}, "d/MM/yyyy", "."},  // bg_BG
        StrftimeCase{"%_d.%m.%Y", false, {}, "d/MM/yyyy", "."},
        StrftimeCase{"%e-%m-%Y", false, {}, "d/MM/yyyy", "-"},
        StrftimeCase{"%e %B %Y", false, {}, "d' 'MMMM' 'yyyy"},
        StrftimeCase{"%a %e.%b %Y", false, {}, "ddd' 'd/MMM' 'yyyy", "."},
        StrftimeCase{"\xd8\xaf %Y \xd8\xaf %B %e",
                     false,
                     {},
                     "'\xd8\xaf 'yyyy' \xd8\xaf 'MMMM' 'd"},  // ps_AF
        StrftimeCase{"%d/%_m/%-y", false, {}, "dd/M/yy"},
        // Centuries, modifiers and traits of the locale: the year of eras that change
        // becomes the Gregorian year, a century in other digits the Western one (the
        // locale's own digits and a single era's year: LocaleDigitsAndEraYears below).
        StrftimeCase{"%C%y-%m-%d", true}, StrftimeCase{"%OC%Oy %b %Od %A", true},
        StrftimeCase{"%d/%m/%Ey", true}, StrftimeCase{"%Oy/%Om/%Od", true},
        StrftimeCase{"%d/%m/%Ey", false, eras, "dd/MM/yyyy"},
        // In the locale's digits, the century and the year print as the two halves of
        // the four-digit year.
        StrftimeCase{"%OC%Oy\xe5\xb9\xb4%B%Od\xe6\x97\xa5", true, otherDigitsAndEras},
        StrftimeCase{"%OC%Oy %b %Od %A", true, otherDigitsAndEras},
        // Blanks at the end are left out, so the pattern is no longer exact.
        StrftimeCase{"%d.%m.%Y ", false, {}, "dd/MM/yyyy", "."},
        StrftimeCase{"%b ", false, {}, "M/d/yyyy"},
        StrftimeCase{"%EC%Ey/%m/%d", false, eras, "yyyy/MM/dd"},
        StrftimeCase{"%EY.%m.%d", false, eras, "yyyy/MM/dd", "."},
        StrftimeCase{"%d %OB %Y", false, {}, "dd' 'MMMM' 'yyyy"},
        // Case changes, widths and week-based years: the nearest names and numbers.
        StrftimeCase{"%^b %d %Y", false, {}, "MMM' 'dd' 'yyyy"},
        StrftimeCase{"%#b %d %Y", false, {}, "MMM' 'dd' 'yyyy"},
        StrftimeCase{"%10d.%m.%Y", false, {}, "dd/MM/yyyy", "."},
        StrftimeCase{"%G-%m-%d", false, {}, "yyyy/MM/dd", "-"},
        StrftimeCase{"%d.%m.%Y %H:%M", false, {}, "dd/MM/yyyy", "."},
        // Nothing that shows a day, a month and a year: M/d/yyyy.
        StrftimeCase{"%d%-d%e", false, {}, "M/d/yyyy"},
        StrftimeCase{"%_m/%d", false, {}, "M/d/yyyy"}, StrftimeCase{"%-y", false, {}, "M/d/yyyy"},
        StrftimeCase{"%C", false, {}, "M/d/yyyy"}, StrftimeCase{"%x", false, {}, "M/d/yyyy"},
        StrftimeCase{"%j", false, {}, "M/d/yyyy"}, StrftimeCase{"%d%", false, {}, "M/d/yyyy"},
        StrftimeCase{"%U", false, {}, "M/d/yyyy"}, StrftimeCase{"", false, {}, "M/d/yyyy"}));

struct TimeFormatCase {
    const char* timeFormat;
    const char* amPmFormat;
    bool twelveHour;
    bool leadingZero;
    const char* separator;
    bool designatorFirst;
};

void PrintTo(const TimeFormatCase& c, std::ostream* os) {
    *os << c.timeFormat;
}

class TimeFormatTranslationTest : public ::testing::TestWithParam<TimeFormatCase> {};

TEST_P(TimeFormatTranslationTest, Translates) {
    const auto& c = GetParam();
    const auto result = translateLanginfo({"%m/%d/%Y", c.timeFormat, c.amPmFormat, "AM", "PM", {}});
    EXPECT_EQ(result.twelveHourClock, c.twelveHour);
    EXPECT_EQ(result.hourLeadingZero, c.leadingZero);
    EXPECT_EQ(result.timeSeparator, c.separator);
    EXPECT_EQ(result.designatorFirst, c.designatorFirst);
}

INSTANTIATE_TEST_SUITE_P(
    RealFormats, TimeFormatTranslationTest,
    ::testing::Values(TimeFormatCase{"%I:%M:%S %p", "", true, true, ":", false},
                      TimeFormatCase{"%H:%M:%S", "", false, true, ":", false},
                      TimeFormatCase{"%r", "%I:%M:%S %p", true, true, ":", false},  // en_US
                      TimeFormatCase{"%r", "", true, true, ":", false},
                      TimeFormatCase{"%p %I:%M:%S", "", true, true, ":", true},  // ko_KR
                      TimeFormatCase{"%T", "", false, true, ":", false},
                      TimeFormatCase{"%H.%M.%S", "", false, true, ".", false},  // fi_FI
                      TimeFormatCase{"%k:%M", "", false, false, ":", false},
                      TimeFormatCase{"%l:%M:%S %p", "", true, false, ":", false},
                      TimeFormatCase{"%-I:%M %p", "", true, false, ":", false},
                      // Hours, minutes and seconds each with a unit of their own: one
                      // separator cannot stand for them, so ":" does.
                      TimeFormatCase{"%r", "%p %I\xe6\x99\x82%M\xe5\x88\x86%S\xe7\xa7\x92", true,
                                     true, ":", true},  // ja_JP
                      TimeFormatCase{"%H\xec\x8b\x9c %M\xeb\xb6\x84 %S\xec\xb4\x88", "", false,
                                     true, ":", false},  // ko_KR
                      TimeFormatCase{"%H\xe6\x97\xb6%M\xe5\x88\x86%S\xe7\xa7\x92", "", false, true,
                                     ":", false},  // zh_CN
                      TimeFormatCase{"%H%M%S", "", false, true, ":", false},
                      TimeFormatCase{"%H.%M:%S", "", false, true, ":", false},
                      TimeFormatCase{"kl. %H.%M %z", "", false, true, ".", false},  // da_DK
                      TimeFormatCase{"%H h %M", "", false, true, " h ", false}));

// The locale's own digits (%O with ALT_DIGITS) and the year of an era that covers every
// year a stamp can have (%Ey) are followed exactly: the pattern says which fields take them.
TEST(LanginfoTranslationTest, LocaleDigitsAndEraYears) {
    const DateFormatTraits thai{false, true, 543};
    const DateFormatTraits otherDigits{true, false, std::nullopt};
    const struct {
        const char* format;
        DateFormatTraits traits;
        const char* pattern;
        const char* separator;
        bool localeDigits;
        bool eraYear;
    } cases[] = {
        {"%d/%m/%Ey", thai, "dd/MM/yyyy", "/", false, true},         // th_TH
        {"%Oy/%Om/%Od", otherDigits, "yy/MM/dd", "/", true, false},  // fa_IR
        {"%Od-%Om-%Oy", otherDigits, "dd/MM/yy", "-", true, false},
        {"%d/%m/%EY", thai, "dd/MM/yyyy", "/", false, false},  // era name: Gregorian
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const auto t = translateDateFormat(c.format, c.traits);
        EXPECT_EQ(t.pattern, c.pattern);
        EXPECT_EQ(t.separator, c.separator);
        EXPECT_EQ(t.localeDigits, c.localeDigits);
        EXPECT_EQ(t.eraYear, c.eraYear);
        EXPECT_EQ(t.exact, c.localeDigits || c.eraYear);
    }
    // The conventions carry the offset and the numbers only where the pattern uses them.
    LanginfoFormats thaiFormats{"%d/%m/%Ey", "%H:%M:%S", "", "AM", "PM", thai};
    EXPECT_EQ(translateLanginfo(thaiFormats).eraYearOffset, 543);
    thaiFormats.dateFormat = "%d/%m/%Y";
    EXPECT_EQ(translateLanginfo(thaiFormats).eraYearOffset, 0);
    std::vector<std::string> numbers;
    for (int n = 0; n < 100; ++n) {
        numbers.push_back("<" + std::to_string(n) + ">");
    }
    const LanginfoFormats persian{"%Oy/%Om/%Od", "%OH:%OM:%OS", "",     "AM",
                                  "PM",          otherDigits,   numbers};
    const LocaleConventions c = translateLanginfo(persian);
    EXPECT_TRUE(c.dateInLocaleDigits);
    EXPECT_TRUE(c.timeInLocaleDigits);
    EXPECT_EQ(formatDateCell({2026, 12, 22, 15, 20, 22}, c), "<26>/<12>/<22> <15>:<20>:<22>");
}

TEST(LanginfoTranslationTest, DesignatorsAndBaseNamesCarryOver) {
    LocaleConventions base;
    base.monthNamesShort[0] = "Jan.";
    const auto result =
        translateLanginfo({"%d.%m.%Y", "%H:%M:%S", "", "vorm.", "nachm.", {}}, base);
    EXPECT_EQ(result.amDesignator, "vorm.");
    EXPECT_EQ(result.pmDesignator, "nachm.");
    EXPECT_EQ(result.monthNamesShort[0], "Jan.");
    EXPECT_EQ(result.shortDatePattern, "dd/MM/yyyy");
    EXPECT_EQ(result.dateSeparator, ".");
}

}  // namespace
}  // namespace tavrel
