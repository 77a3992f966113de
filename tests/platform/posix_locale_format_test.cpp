#include "platform/posix/posix_locale_format.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "check/date_text.h"
#include "tests/fixtures/temp_dir.h"

namespace tavrel {
namespace {

// Compiles locales into a private directory and points the C library at it, so the
// test does not depend on which locales the machine has generated.
class PosixLocaleFormatTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = new testing::TempDir;
        for (const char* name : {"en_US", "de_DE"}) {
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

TEST_F(PosixLocaleFormatTest, UnknownLocaleFallsBackToC) {
    setenv("LC_ALL", "xx_NOWHERE.UTF-8", 1);
    PosixLocaleFormat locale;
    EXPECT_EQ(formatDateCell({1998, 7, 23, 15, 20, 22}, locale.conventions()), "07/23/98 15:20:22");
}

}  // namespace
}  // namespace tavrel
