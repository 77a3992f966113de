#include "platform/posix/posix_locale_format.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <langinfo.h>
#include <locale.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "check/date_text.h"
#include "platform/calendar.h"
#include "platform/posix/langinfo_translation.h"
#include "tests/fixtures/temp_dir.h"
#include "tests/platform/broken_down_time.h"

namespace tavrel {
namespace {

// Compiles locales into a private directory and points the C library at it, so the
// test does not depend on which locales the machine has generated.
class PosixLocaleFormatTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = new testing::TempDir;
        for (const char* name :
             {"en_US", "de_DE", "ja_JP", "ko_KR", "zh_CN", "th_TH", "fa_IR", "ar_EG"}) {
            const std::string command = "localedef -i " + std::string(name) + " -f UTF-8 '" +
                                        s_dir->str() + "/" + name + ".UTF-8' >/dev/null 2>&1";
            s_ok = s_ok && std::system(command.c_str()) == 0;
        }
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(s_ok) << "localedef could not compile the test locales (package locales)";
        setenv("LOCPATH", s_dir->str().c_str(), 1);
    }
    void TearDown() override {
        unsetenv("LOCPATH");
        unsetenv("LC_ALL");
    }

    static testing::TempDir* s_dir;
    static bool s_ok;
};

testing::TempDir* PosixLocaleFormatTest::s_dir = nullptr;
bool PosixLocaleFormatTest::s_ok = true;

TEST_F(PosixLocaleFormatTest, UnitedStates) {
    setenv("LC_ALL", "en_US.UTF-8", 1);
    PosixLocaleFormat locale;
    const auto c = locale.conventions();
    EXPECT_TRUE(c.twelveHourClock);
    EXPECT_EQ(c.amDesignator, "AM");
    EXPECT_EQ(c.monthNamesShort[6], "Jul");
    EXPECT_EQ(formatDateCell({1998, 7, 23, 11, 20, 22}, c), "07/23/1998 11:20:22 AM");
    EXPECT_EQ(formatDateCell({1998, 7, 23, 0, 0, 0}, c), "07/23/1998");
}

TEST_F(PosixLocaleFormatTest, GermanyAndReload) {
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    PosixLocaleFormat locale;
    EXPECT_EQ(formatDateCell({1998, 7, 23, 15, 20, 22}, locale.conventions()),
              "23.07.1998 15:20:22");
    setenv("LC_ALL", "en_US.UTF-8", 1);
    locale.reload();
    EXPECT_EQ(formatDateCell({1998, 7, 23, 15, 20, 22}, locale.conventions()),
              "07/23/1998 03:20:22 PM");
}

// Where the hours, minutes and seconds each carry a unit of their own, the time is built
// with ":" between them.
TEST_F(PosixLocaleFormatTest, EastAsianTimesTakeAColon) {
    struct Case {
        const char* locale;
        const char* expected;
    };
    for (const Case& c : {
             Case{"ja_JP.UTF-8",
                  "1998\xe5\xb9\xb4"
                  "07\xe6\x9c\x88"
                  "23\xe6\x97\xa5 13:42:36"},
             Case{"ko_KR.UTF-8", "1998\xeb\x85\x84 07\xec\x9b\x94 23\xec\x9d\xbc 13:42:36"},
             Case{"zh_CN.UTF-8",
                  "1998\xe5\xb9\xb4"
                  "07\xe6\x9c\x88"
                  "23\xe6\x97\xa5 13:42:36"},
         }) {
        setenv("LC_ALL", c.locale, 1);
        PosixLocaleFormat locale;
        EXPECT_EQ(formatDateCell({1998, 7, 23, 13, 42, 36}, locale.conventions()), c.expected)
            << c.locale;
    }
}

// Dates as the locale's own short date (%x) writes them: the Thai Buddhist era's year,
// Persian digits (in the time too, as the locale's %X has them), the Japanese and Arabic
// forms; the day, the month and the year in the locale's order.
TEST_F(PosixLocaleFormatTest, DatesAsTheLocalesOwnShortDateWritesThem) {
    const struct {
        const char* locale;
        const char* date;  // 22 December 2026, as %x prints it
    } cases[] = {
        {"th_TH.UTF-8", "22/12/2569"},
        {"fa_IR.UTF-8", "\xdb\xb2\xdb\xb6/\xdb\xb1\xdb\xb2/\xdb\xb2\xdb\xb2"},
        {"ja_JP.UTF-8",
         "2026\xe5\xb9\xb4"
         "12\xe6\x9c\x88"
         "22\xe6\x97\xa5"},
        {"ar_EG.UTF-8", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        setenv("LC_ALL", c.locale, 1);
        locale_t locale = newlocale(LC_ALL_MASK, c.locale, static_cast<locale_t>(0));
        ASSERT_NE(locale, static_cast<locale_t>(0));
        const PosixLocaleFormat format;
        const LocaleConventions conventions = format.conventions();
        for (const LocalDateTime& t :
             {LocalDateTime{2026, 12, 22, 0, 0, 0}, LocalDateTime{1980, 1, 3, 0, 0, 0},
              LocalDateTime{2107, 7, 9, 0, 0, 0}, LocalDateTime{2001, 10, 31, 0, 0, 0}}) {
            std::tm tm = testing::tmOf(t);
            char buffer[256];
            const std::size_t n = strftime_l(buffer, sizeof buffer, "%x", &tm, locale);
            EXPECT_EQ(formatShortDate(t, conventions), std::string(buffer, n))
                << conventions.shortDatePattern;
        }
        if (c.date != nullptr) {
            EXPECT_EQ(formatShortDate({2026, 12, 22, 0, 0, 0}, conventions), c.date);
        }
        freelocale(locale);
    }
    // The time in Persian digits too, with the locale's own separators.
    setenv("LC_ALL", "fa_IR.UTF-8", 1);
    const LocaleConventions persian = PosixLocaleFormat().conventions();
    EXPECT_EQ(formatTimeOfDay({2026, 12, 22, 15, 20, 8}, persian),
              "\xdb\xb1\xdb\xb5:\xdb\xb2\xdb\xb0:\xdb\xb0\xdb\xb8");
}

TEST_F(PosixLocaleFormatTest, UnknownLocaleFallsBackToC) {
    setenv("LC_ALL", "xx_NOWHERE.UTF-8", 1);
    PosixLocaleFormat locale;
    EXPECT_EQ(formatDateCell({1998, 7, 23, 15, 20, 22}, locale.conventions()), "07/23/98 15:20:22");
}

// Every locale the C library has: the short date pattern read from it formats dates
// exactly as strftime formats them with the locale's own date format, or, where no
// pattern can, the reader falls back to M/d/yyyy.
std::vector<std::string> installedLocales() {
    std::vector<std::string> names;
    const std::unique_ptr<FILE, int (*)(FILE*)> list(popen("locale -a 2>/dev/null", "r"), pclose);
    if (!list) {
        return names;
    }
    char line[256];
    while (std::fgets(line, sizeof line, list.get()) != nullptr) {
        std::string name(line);
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) {
            name.pop_back();
        }
        names.push_back(name);
    }
    return names;
}

std::string strftimeIn(locale_t locale, const std::string& format, const LocalDateTime& t) {
    std::tm tm = testing::tmOf(t);
    char buffer[512];
    const std::size_t n = strftime_l(buffer, sizeof buffer, format.c_str(), &tm, locale);
    return std::string(buffer, n);
}

// The order in which a formatted date shows its day, month and year, found from where
// the text first changes when only one of them changes (the weekday stays the same, so a
// day name does not move with the day): "dmy", "ymd", ... with a letter left out for a
// part that does not show.
template <typename Format>
std::string orderOfParts(Format format) {
    const LocalDateTime base{2024, 1, 4, 0, 0, 0};  // a Thursday
    const struct {
        char part;
        LocalDateTime date;
    } variants[] = {{'d', {2024, 1, 11, 0, 0, 0}},  // a week later
                    {'m', {2024, 4, 4, 0, 0, 0}},   // April 2024 starts on the same weekday
                    {'y', {2029, 1, 4, 0, 0, 0}}};  // and so does 2029
    const std::string baseText = format(base);
    std::vector<std::pair<std::size_t, char>> positions;
    for (const auto& v : variants) {
        const std::string text = format(v.date);
        const auto diff = std::mismatch(baseText.begin(), baseText.end(), text.begin(), text.end());
        if (diff.first != baseText.end() || diff.second != text.end()) {
            positions.emplace_back(static_cast<std::size_t>(diff.first - baseText.begin()), v.part);
        }
    }
    std::sort(positions.begin(), positions.end());
    std::string order;
    for (const auto& [position, part] : positions) {
        order += part;
    }
    return order;
}

TEST(EveryInstalledLocaleTest, ShortDatesComeOutAsStrftimeFormatsThem) {
    const auto names = installedLocales();
    // The compiled locales come from the package locales-all.
    ASSERT_GT(names.size(), 300u) << "the test needs every locale (package locales-all)";
    std::vector<LocalDateTime> dates;
    for (const int year : {1980, 1999, 2005, 2107}) {
        for (int month = 1; month <= 12; ++month) {
            for (const int day : {3, 17, 28}) {
                dates.push_back({year, month, day, 0, 0, 0});
            }
        }
    }
    std::size_t exact = 0;
    std::string nearest;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        locale_t locale = newlocale(LC_ALL_MASK, name.c_str(), static_cast<locale_t>(0));
        ASSERT_NE(locale, static_cast<locale_t>(0));
        const std::string format = nl_langinfo_l(D_FMT, locale);
        setenv("LC_ALL", name.c_str(), 1);
        const LocaleConventions conventions = PosixLocaleFormat().conventions();
        DateFormatTraits traits;
        traits.alternativeDigits = *nl_langinfo_l(ALT_DIGITS, locale) != '\0';
        traits.eras = *nl_langinfo_l(ERA, locale) != '\0';
        const auto translation = translateDateFormat(format, traits);
        EXPECT_EQ(conventions.shortDatePattern, translation.pattern);

        // Whatever the locale's digits and calendar, its short date and ours show the day,
        // the month and the year in the same order: no user sees day and month swapped.
        const std::string localeOrder =
            orderOfParts([&](const LocalDateTime& t) { return strftimeIn(locale, "%x", t); });
        const std::string ourOrder =
            orderOfParts([&](const LocalDateTime& t) { return formatShortDate(t, conventions); });
        EXPECT_EQ(localeOrder.size(), 3u) << format;
        EXPECT_EQ(ourOrder, localeOrder) << format << " as " << conventions.shortDatePattern;

        // The reader knows the era's year and the locale's digits, which these traits do not
        // tell: where it uses them, the pattern is exact too.
        if (translation.exact || conventions.eraYearOffset != 0 || conventions.dateInLocaleDigits) {
            ++exact;
            for (const LocalDateTime& date : dates) {
                ASSERT_EQ(formatDateCell(date, conventions), strftimeIn(locale, format, date))
                    << format << " as " << conventions.shortDatePattern;
            }
        } else {
            const LocalDateTime sample{2024, 1, 4, 0, 0, 0};
            nearest.append("\n  ").append(name).append(" (").append(format).append("): ");
            nearest.append(strftimeIn(locale, "%x", sample)).append(" shown as ");
            nearest.append(formatShortDate(sample, conventions));
        }
        freelocale(locale);
    }
    unsetenv("LC_ALL");
    std::cout << exact << " of " << names.size()
              << " locales exactly as strftime; in the locale's order"
              << (nearest.empty() ? std::string(" none") : nearest) << "\n";
}

}  // namespace
}  // namespace tavrel
