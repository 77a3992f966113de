#include "platform/posix/langinfo_translation.h"

#include <gtest/gtest.h>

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
                      DateFormatCase{"%e.%-m.%Y", "d/M/yyyy", "."},     // no padding
                      DateFormatCase{"%d.%m.%Y.", "dd/MM/yyyy/", "."},  // hr_HR
                      DateFormatCase{"%Y\xe5\xb9\xb4%m\xe6\x9c\x88%d\xe6\x97\xa5",
                                     "yyyy'\xe5\xb9\xb4'MM'\xe6\x9c\x88'dd'\xe6\x97\xa5'",
                                     "/"},  // ja_JP
                      DateFormatCase{"%a %d %b %Y", "ddd' 'dd' 'MMM' 'yyyy", "/"},
                      DateFormatCase{"%Ey", "yy", "/"},  // modifier skipped
                      DateFormatCase{"%d de %B", "dd' de 'MMMM", "/"}));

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
    const auto result = translateLanginfo({"%m/%d/%Y", c.timeFormat, c.amPmFormat, "AM", "PM"});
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
                      TimeFormatCase{"%r", "%p %I\xe6\x99\x82%M\xe5\x88\x86%S\xe7\xa7\x92", true,
                                     true, "\xe6\x99\x82", true}));  // ja_JP

TEST(LanginfoTranslationTest, DesignatorsAndBaseNamesCarryOver) {
    LocaleConventions base;
    base.monthNamesShort[0] = "Jan.";
    const auto result = translateLanginfo({"%d.%m.%Y", "%H:%M:%S", "", "vorm.", "nachm."}, base);
    EXPECT_EQ(result.amDesignator, "vorm.");
    EXPECT_EQ(result.pmDesignator, "nachm.");
    EXPECT_EQ(result.monthNamesShort[0], "Jan.");
    EXPECT_EQ(result.shortDatePattern, "dd/MM/yyyy");
    EXPECT_EQ(result.dateSeparator, ".");
}

}  // namespace
}  // namespace tavrel
