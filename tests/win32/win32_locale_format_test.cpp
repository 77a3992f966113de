/*
 * Checks how the user's Windows regional settings become LocaleConventions.
 * convertShortDatePattern is tested alone with a table of date pictures, while Win32LocaleFormat
 * is tested against the live settings of the user running the tests. What can be expected there
 * depends on the locale in force, so those tests first compare it with the one the runner chose
 * and skip or fail accordingly. The reload tests change the user's own settings, which outlast the
 * process, so each item is saved beforehand and put back.
 */
#include "platform/win32/win32_locale_format.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/win32/win32_text.h"

namespace tavrel::testing {
namespace {

using win32::convertShortDatePattern;
using win32::Win32LocaleFormat;

// Gives a name such as en-US. The buffer starts out zeroed, so a failed call yields an empty name,
// which equals no locale the tests look for.
std::string userLocaleName() {
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SNAME, name, LOCALE_NAME_MAX_LENGTH);
    return win32::toUtf8(name);
}

// Under Wine the runner chooses the locale (TAVREL_WINE_LOCALE: C.UTF-8, which Wine takes
// for en-US, unless told otherwise); on Windows the user's locale is whatever it is.
std::optional<std::string> chosenLocale() {
    const char* chosen = std::getenv("TAVREL_WINE_LOCALE");
    if (chosen == nullptr) {
        return std::nullopt;
    }
    std::string name(chosen);
    // de_DE.UTF-8 loses its encoding and becomes de-DE, the form Windows uses. Without a dot, find
    // gives npos and the whole name is kept. C.UTF-8 becomes C, which the last line turns into
    // en-US.
    name = name.substr(0, name.find('.'));
    std::replace(name.begin(), name.end(), '_', '-');
    return name == "C" || name == "POSIX" ? "en-US" : name;
}

TEST(Win32ShortDatePattern, WindowsPicturesBecomeTheConventionsNotation) {
    struct Case {
        std::wstring picture;
        std::wstring separator;
        std::string expected;
    };
    // In the result a bare / stands for the date separator, so only text equal to the separator
    // becomes one and other text is quoted. With the separator ". ", the picture "yyyy. M. d."
    // ends in a dot without its blank, which stays literal as '.'. A literal apostrophe is wrapped
    // in double quotes. An empty separator matches nothing, so even the slashes are quoted.
    const std::vector<Case> cases = {
        {L"M/d/yyyy", L"/", "M/d/yyyy"},
        {L"M/d/yy", L"/", "M/d/yy"},
        {L"d.M.yyyy", L".", "d/M/yyyy"},
        {L"dd.MM.yyyy", L".", "dd/MM/yyyy"},
        {L"yyyy-MM-dd", L"-", "yyyy/MM/dd"},
        // Literal text that is not the separator stays literal, a "/" included.
        {L"yyyy-MM-dd", L"/", "yyyy'-'MM'-'dd"},
        {L"dd/MM/yy", L".", "dd'/'MM'/'yy"},
        {L"yyyy. M. d.", L". ", "yyyy/M/d'.'"},
        {L"d. M. yyyy", L".", "d/' 'M/' 'yyyy"},
        // Quoted text stays as it is, even when it looks like the separator.
        {L"dd 'de' MMMM", L"/", "dd' de 'MMMM"},
        {L"d'/'M", L"/", "d'/'M"},
        {L"'Day' d", L"/", "'Day 'd"},
        {L"d''M", L"/", "d\"'\"M"},
        {L"'o''clock' d", L"/", "'o'\"'\"'clock 'd"},
        {L"d 'open", L"/", "d' open'"},
        // Runs longer or shorter than the notation knows.
        {L"ddddd MMMMM yyyyy", L"/", "dddd' 'MMMM' 'yyyy"},
        {L"y/M/d", L"/", "yy/M/d"},
        {L"yyy", L"/", "yyyy"},
        {L"ddd, MMM d", L"/", "ddd', 'MMM' 'd"},
        // No counterpart for the era.
        {L"gg yyyy/M/d", L"/", "' 'yyyy/M/d"},
        {L"M/d/yyyy", L"", "M'/'d'/'yyyy"},
        {L"", L"/", ""},
    };
    for (const auto& c : cases) {
        // The separator is part of the trace because some pictures occur twice with different
        // separators and different results.
        SCOPED_TRACE(win32::toUtf8(c.picture) + " with " + win32::toUtf8(c.separator));
        EXPECT_EQ(convertShortDatePattern(c.picture, c.separator), c.expected);
    }
}

TEST(Win32LocaleFormat, UnitedStatesConventions) {
    // Another locale is no fault when nobody chose one, so the test skips. If the runner did
    // choose en-US, skipping would hide that the choice had no effect, so it fails. An unset
    // variable gives an empty optional, which never equals en-US.
    if (userLocaleName() != "en-US") {
        if (chosenLocale() == std::optional<std::string>("en-US")) {
            FAIL() << "the runner chose en-US, the locale is " << userLocaleName();
        }
        GTEST_SKIP() << "the user's locale is " << userLocaleName() << ", not en-US";
    }
    const LocaleConventions c = Win32LocaleFormat().conventions();
    EXPECT_EQ(c.shortDatePattern, "M/d/yyyy");
    EXPECT_EQ(c.dateSeparator, "/");
    EXPECT_EQ(c.timeSeparator, ":");
    EXPECT_TRUE(c.twelveHourClock);
    EXPECT_FALSE(c.hourLeadingZero);
    EXPECT_EQ(c.amDesignator, "AM");
    EXPECT_EQ(c.pmDesignator, "PM");
    EXPECT_FALSE(c.designatorFirst);
    // Months count from 0 for January and days from 0 for Sunday.
    EXPECT_EQ(c.monthNamesShort[0], "Jan");
    EXPECT_EQ(c.monthNamesShort[11], "Dec");
    EXPECT_EQ(c.monthNamesLong[8], "September");
    EXPECT_EQ(c.dayNamesShort[0], "Sun");
    EXPECT_EQ(c.dayNamesShort[1], "Mon");
    EXPECT_EQ(c.dayNamesLong[0], "Sunday");
    EXPECT_EQ(c.dayNamesLong[6], "Saturday");
}

// Run by the test suite once per locale below with the runner's locale set to it.
TEST(Win32LocaleFormatOther, ConventionsOfOtherLocales) {
    const auto chosen = chosenLocale();
    // The empty optional is tested first, since the comparisons after it dereference chosen.
    if (!chosen || (*chosen != "de-DE" && *chosen != "ko-KR")) {
        GTEST_SKIP() << "runs with TAVREL_WINE_LOCALE set to de_DE.UTF-8 or ko_KR.UTF-8";
    }
    ASSERT_EQ(userLocaleName(), *chosen);
    const LocaleConventions c = Win32LocaleFormat().conventions();
    if (*chosen == "de-DE") {
        // Windows has dd.MM.yyyy, Wine d.M.yyyy.
        EXPECT_TRUE(c.shortDatePattern == "dd/MM/yyyy" || c.shortDatePattern == "d/M/yyyy")
            << c.shortDatePattern;
        EXPECT_EQ(c.dateSeparator, ".");
        EXPECT_EQ(c.timeSeparator, ":");
        EXPECT_FALSE(c.twelveHourClock);
        EXPECT_TRUE(c.hourLeadingZero);
        EXPECT_FALSE(c.designatorFirst);
        EXPECT_EQ(c.monthNamesLong[2], "März");
        EXPECT_EQ(c.dayNamesLong[0], "Sonntag");
        EXPECT_EQ(c.dayNamesLong[1], "Montag");
        // Windows has Mo, Wine Mo.
        EXPECT_TRUE(c.dayNamesShort[1] == "Mo" || c.dayNamesShort[1] == "Mo.")
            << c.dayNamesShort[1];
    } else {
        // The picture "yyyy. M. d." with the separator ". " goes through the same conversion as in
        // the table above, which leaves the last dot quoted.
        EXPECT_EQ(c.shortDatePattern, "yyyy/M/d'.'");
        EXPECT_EQ(c.dateSeparator, ". ");
        EXPECT_TRUE(c.twelveHourClock);
        EXPECT_FALSE(c.hourLeadingZero);
        EXPECT_TRUE(c.designatorFirst);
        EXPECT_EQ(c.dayNamesLong[0], "일요일");
        EXPECT_EQ(c.monthNamesLong[0], "1월");
    }
}

// Changes the user's settings for the time of one test and puts them back after.
class Win32LocaleReload : public ::testing::Test {
protected:
    void SetUp() override {
        // A test on this fixture that changes some other item has to save and restore it itself,
        // as TearDown puts back only what is collected here.
        for (const LCTYPE item : {LOCALE_SDATE, LOCALE_SSHORTDATE, LOCALE_S1159}) {
            wchar_t value[100] = {};
            ASSERT_GT(GetLocaleInfoW(LOCALE_USER_DEFAULT, item, value, 100), 0);
            m_saved.emplace_back(item, value);
        }
    }
    // GoogleTest runs this even after a failed assertion in the test or in SetUp, so the items
    // saved up to then are restored in either case.
    void TearDown() override {
        for (const auto& [item, value] : m_saved) {
            SetLocaleInfoW(LOCALE_USER_DEFAULT, item, value.c_str());
        }
    }
    std::vector<std::pair<LCTYPE, std::wstring>> m_saved;
};

TEST_F(Win32LocaleReload, ReloadReadsTheChangedSettingsAndOnlyThen) {
    // Has to be built before the settings change, as the first comparison is about the values read
    // at construction.
    Win32LocaleFormat locale;
    const LocaleConventions before = locale.conventions();
    ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDATE, L"-"));
    ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, L"yyyy-MM-dd"));
    ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_S1159, L"vorm."));

    EXPECT_EQ(locale.conventions(), before);  // read at construction, kept until reload
    locale.reload();
    const LocaleConventions after = locale.conventions();
    EXPECT_EQ(after.shortDatePattern, "yyyy/MM/dd");
    EXPECT_EQ(after.dateSeparator, "-");
    EXPECT_EQ(after.amDesignator, "vorm.");
    // The PM designator was not touched, so a reload must leave it as it was.
    EXPECT_EQ(after.pmDesignator, before.pmDesignator);
}

// The user's Thai calendar and native digits: the year of the Buddhist era, in Thai digits.
TEST_F(Win32LocaleReload, TheUsersCalendarAndNativeDigits) {
    // The fixture does not cover these three items, so the test keeps their old values itself.
    std::vector<std::pair<LCTYPE, std::wstring>> saved;
    for (const LCTYPE item :
         {LOCALE_ICALENDARTYPE, LOCALE_IDIGITSUBSTITUTION, LOCALE_SNATIVEDIGITS}) {
        wchar_t value[100] = {};
        ASSERT_GT(GetLocaleInfoW(LOCALE_USER_DEFAULT, item, value, 100), 0);
        saved.emplace_back(item, value);
    }
    // The chain stops at the first setting the system refuses, and the test then skips.
    const bool set =
        SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, L"dd/MM/yyyy") &&
        SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDATE, L"/") &&
        SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICALENDARTYPE, L"7") &&
        SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDIGITSUBSTITUTION, L"2") &&
        SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SNATIVEDIGITS,
                       L"\x0e50\x0e51\x0e52\x0e53\x0e54\x0e55\x0e56\x0e57\x0e58\x0e59");
    wchar_t calendar[10] = {};
    // Read back, because a call that reports success is not taken as proof that the calendar was
    // kept.
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICALENDARTYPE, calendar, 10);
    const LocaleConventions c = Win32LocaleFormat().conventions();
    // Restored before the skip and the assertions below, since GTEST_SKIP and ASSERT_EQ return
    // from the test at once.
    for (const auto& [item, value] : saved) {
        SetLocaleInfoW(LOCALE_USER_DEFAULT, item, value.c_str());
    }
    if (!set || std::wstring(calendar) != L"7") {
        GTEST_SKIP() << "this system keeps no Thai calendar and native digits for the user";
    }
    // The Buddhist era runs 543 years ahead, so 2024 is written as 2567.
    EXPECT_EQ(c.eraYearOffset, 543);
    EXPECT_TRUE(c.dateInLocaleDigits);
    EXPECT_TRUE(c.timeInLocaleDigits);
    // Asserted because the next line indexes the list by the digit's value. Each entry is a
    // string, as a Thai digit takes three bytes in UTF-8.
    ASSERT_EQ(c.localeDigits.size(), 10u);
    EXPECT_EQ(c.localeDigits[2], "\xe0\xb9\x92");  // ๒
}

}  // namespace
}  // namespace tavrel::testing
