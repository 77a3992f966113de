/*
 * Checks one location-and-file cell at a time, from the stored path and file name to the date
 * text, size text and old flag shown. Most tests lay out real files in a temporary directory, run
 * one check through a file system that records its calls, then compare both the result and the
 * calls made. The clock stands at 10 March 2024, so ages and dates come out the same on any day
 * the tests run. The last tests call the rounding and size helpers directly, without files.
 */
#include "check/cell_check.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/system.h"
#include "tests/check/check_platform.h"
#include "tests/fixtures/fake_platform.h"
#include "tests/fixtures/one_cell_check.h"
#include "tests/fixtures/temp_dir.h"

namespace tavrel {
namespace {

using testing::FixedClock;
using testing::FixedLocale;
using testing::InstrumentedFileSystem;
using testing::setModified;
using testing::TempDir;
using testing::utcTime;

// Stored paths use backslashes, as they would on Windows.
std::string storedPath(const std::filesystem::path& p) {
    std::string text = p.string();
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

// GoogleTest builds a new fixture for each test, so the directory and the recorded calls start
// afresh; tests that loop over several inputs clear the calls themselves.
class CellCheckTest : public ::testing::Test, protected testing::CheckPlatform {
protected:
    CellResult check(const std::string& path, const std::string& fileName, int daysTooOld = 2,
                     const std::string& state = "Searching File 1...") {
        // The initialiser takes the state before the threshold, the reverse of this method's own
        // parameter order.
        return testing::checkOneCellResult(env(), {path, fileName, state, daysTooOld});
    }

    std::filesystem::path file(const std::string& name, std::uintmax_t size,
                               std::chrono::system_clock::time_point when) {
        // The stamp is set after the file is made, since creating and filling it would leave the
        // current time there.
        auto f = m_dir.makeFile(name, size);
        setModified(f, when);
        return f;
    }
};

TEST_F(CellCheckTest, PresentFileGivesDateSizeAndIsOpenedOnce) {
    file("pstudent.dbf", 12345, utcTime(1998, 7, 23, 11, 20, 22));
    const auto result = check(storedPath(m_dir.path()), "\\pstudent.dbf");
    // 12345 bytes give 12 whole thousands, and a 1998 date lies far beyond the two-day threshold.
    EXPECT_EQ(result, (CellResult{"7/23/1998 11:20:22 AM", "12K", true}));
    EXPECT_EQ(m_fs.count("isDirectory"), 1);
#ifdef _WIN32
    // The look-up, and the second one that dates the file measured, since an open on
    // Windows tells no date of its own.
    EXPECT_EQ(m_fs.count("findFirst"), 2);
    EXPECT_EQ(m_fs.count("open"), 1);
    EXPECT_EQ(m_fs.calls().size(), 4u);
#else
    EXPECT_EQ(m_fs.count("findFirst"), 1);
    EXPECT_EQ(m_fs.count("open"), 1);
    // One directory test, one look-up and one open make three, so the total rules out a call of
    // any other kind.
    EXPECT_EQ(m_fs.calls().size(), 3u);
#endif
}

TEST_F(CellCheckTest, SwitchedOffColumnMakesNoCall) {
    file("pstudent.dbf", 10, utcTime(2024, 3, 9));
    const auto result = check(storedPath(m_dir.path()), "\\pstudent.dbf", 2, "unchecked ");
    // A column that is off shows its state text in place of the date and leaves the size empty.
    EXPECT_EQ(result, (CellResult{"unchecked ", "", false}));
    EXPECT_TRUE(m_fs.calls().empty());
}

TEST_F(CellCheckTest, StateWithoutTrailingSpaceCountsAsOn) {
    file("a.dbf", 2000, utcTime(2024, 3, 9, 13));
    // Only the trailing space is missing compared with the state that switches a column off, and
    // the file is checked.
    const auto result = check(storedPath(m_dir.path()), "\\a.dbf", 2, "unchecked");
    EXPECT_EQ(result.sizeText, "2K");
}

TEST_F(CellCheckTest, UnreachableLocations) {
    const auto aFile = file("plain.txt", 1, utcTime(2024, 3, 9));
    // In turn a directory that does not exist, a regular file where a directory is needed, and an
    // empty path.
    for (const std::string& path :
         {storedPath(m_dir.path() / "missing"), storedPath(aFile), std::string()}) {
        m_fs.clear();
        EXPECT_EQ(check(path, "\\plain.txt"), (CellResult{"unreachable", "unreachable", false}))
            << path;
        // The look-up runs beside the directory test; nothing is opened.
        EXPECT_EQ(m_fs.count("isDirectory"), 1) << path;
        EXPECT_EQ(m_fs.count("openForLength"), 0) << path;
    }
}

TEST_F(CellCheckTest, FilesThatCannotBeHad) {
    m_dir.makeDir("sub");
    // A stamp before 1980 makes a file that exists count as inaccessible; this one is half a day
    // short of that bound.
    file("old.dbf", 1, utcTime(1979, 12, 31, 12));
    const std::string path = storedPath(m_dir.path());
    // The empty name leaves just the location's path, so the look-up meets a directory, as it does
    // for the sub entry.
    for (const char* name : {"\\missing.dbf", "\\sub", "\\old.dbf", ""}) {
        m_fs.clear();
        EXPECT_EQ(check(path, name),
                  (CellResult{"cannot access file", "cannot access file", false}))
            << "file name '" << name << "'";
        EXPECT_EQ(m_fs.count("open"), 0);
    }
}

TEST_F(CellCheckTest, NameWithoutLeadingSeparatorJoinsTheLastDirectoryName) {
    // Path and name are joined as plain text: "prgdata" and "x.dbf" become "prgdatax.dbf", a file
    // beside the directory. The directory must still exist, because the path alone is tested
    // first.
    m_dir.makeDir("prgdata");
    file("prgdatax.dbf", 1500000, utcTime(2024, 3, 9, 13));
    const auto result = check(storedPath(m_dir.path() / "prgdata"), "x.dbf");
    EXPECT_EQ(result.sizeText, "1500K");
}

TEST_F(CellCheckTest, TrailingAndLeadingSeparatorsDouble) {
    file("a.dbf", 1999, utcTime(2024, 3, 9, 13));
    const auto result = check(storedPath(m_dir.path()) + "\\", "\\a.dbf");
    EXPECT_EQ(result.sizeText, "1K");
    // The doubled separator reaches the file system as it is; nothing tidies the joined path.
    EXPECT_EQ(m_fs.calls().back().path, storedPath(m_dir.path()) + "\\\\a.dbf");
}

TEST_F(CellCheckTest, WildcardNameFindsAFileButCannotBeOpened) {
    file("cstatus.dbf", 999, utcTime(2024, 3, 9, 13));
    // The lookup matches by wildcard, so the file counts as there; the open then uses
    // the pattern itself, which names no file, and fails.
    EXPECT_THROW(check(storedPath(m_dir.path()), "\\cst?tus.*"), InOutError);
    EXPECT_EQ(m_fs.count("open"), 1);
}

// A pattern that Windows' listing answers with the directory's own "." entry finds a
// directory, so the cell says "cannot access file" and no open is tried.
TEST_F(CellCheckTest, APatternThatFindsTheDirectoryItselfCannotAccessTheFile) {
    // This file matches the bare asterisk too, so the directory entry has to win over a real file.
    file("cstatus.dbf", 999, utcTime(2024, 3, 9, 13));
    for (const char* name : {"\\*", "\\*.*", "\\*.", "\\.*"}) {
        m_fs.clear();
        EXPECT_EQ(check(storedPath(m_dir.path()), name),
                  (CellResult{"cannot access file", "cannot access file", false}))
            << "file name '" << name << "'";
        EXPECT_EQ(m_fs.count("open"), 0);
    }
}

struct AgeCase {
    const char* label;
    std::chrono::system_clock::time_point written;
    int threshold;
    bool old;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of AgeCase;
// failures then name the case by its label.
void PrintTo(const AgeCase& c, std::ostream* os) {
    *os << c.label;
}

class CellAgeTest : public CellCheckTest, public ::testing::WithParamInterface<AgeCase> {};

// Age runs from the file's time to the start of today, is rounded to whole days, and must be
// strictly above the threshold. Written 7 March at 10:00, a file is 62 hours old, about 2.58 days,
// which rounds to 3 and exceeds 2.
TEST_P(CellAgeTest, OldOnlyWhenRoundedAgeExceedsThreshold) {
    file("f.dbf", 1, GetParam().written);
    EXPECT_EQ(check(storedPath(m_dir.path()), "\\f.dbf", GetParam().threshold).old, GetParam().old);
}

// Today is 10 March 2024; local time is UTC here.
INSTANTIATE_TEST_SUITE_P(
    Cases, CellAgeTest,
    ::testing::Values(AgeCase{"two days ago at ten", utcTime(2024, 3, 8, 10), 2, false},
                      AgeCase{"three days ago at ten", utcTime(2024, 3, 7, 10), 2, true},
                      AgeCase{"three days ago at noon, 2.5 to 2", utcTime(2024, 3, 7, 12), 2,
                              false},
                      AgeCase{"two days ago at noon, 1.5 to 2", utcTime(2024, 3, 8, 12), 1, true},
                      AgeCase{"today", utcTime(2024, 3, 10, 8), 0, false},
                      AgeCase{"in the future", utcTime(2025, 1, 1), 0, false},
                      AgeCase{"yesterday before noon", utcTime(2024, 3, 9, 11), 0, true},
                      AgeCase{"yesterday after noon", utcTime(2024, 3, 9, 13), 0, false},
                      AgeCase{"long ago, negative threshold", utcTime(1990, 1, 1), -5, true},
                      AgeCase{"today, negative threshold", utcTime(2024, 3, 10, 1), -1, true}));

TEST_F(CellCheckTest, LocalTimeUsesTheClocksOffset) {
    // With local time 3600 seconds ahead, 23:30:01 UTC on 8 March falls on 9 March at 00:30:01.
    // The odd second is shown as 00.
    FixedClock ahead(LocalDate{2024, 3, 10}, 3600);
    file("f.dbf", 1, utcTime(2024, 3, 8, 23, 30, 1));
    const CellCheckEnvironment env{m_fs, ahead, m_locale};
    const auto result =
        testing::checkOneCellResult(env, {storedPath(m_dir.path()), "\\f.dbf", "x", 2});
    EXPECT_EQ(result.dateText, "3/9/2024 12:30:00 AM");
}

TEST_F(CellCheckTest, MidnightShowsTheDateAlone) {
    file("f.dbf", 0, utcTime(2024, 3, 9));
    const auto result = check(storedPath(m_dir.path()), "\\f.dbf");
    EXPECT_EQ(result, (CellResult{"3/9/2024", "0K", false}));
}

TEST_F(CellCheckTest, LengthsBeyondThirtyTwoBits) {
    const auto f = file("big.dbf", 3000000000ULL, utcTime(2024, 3, 9, 13));
    // Makes sure the temporary directory really holds a file this long, above the signed 32-bit
    // maximum of 2147483647, before its size text is judged.
    ASSERT_EQ(std::filesystem::file_size(f), 3000000000ULL);
    EXPECT_EQ(check(storedPath(m_dir.path()), "\\big.dbf").sizeText, "3000000K");
}

TEST_F(CellCheckTest, FailedOpenRaisesAndProducesNoResult) {
    file("locked.dbf", 1, utcTime(2024, 3, 9, 13));
    // Code 5 has a message of its own, while 32 gets the general wording with its number.
    for (const auto& [code, message] : std::vector<std::pair<int, std::string>>{
             {5, "File access denied"}, {32, "I/O error 32"}}) {
        m_fs.failOpen("locked.dbf", code);
        try {
            check(storedPath(m_dir.path()), "\\locked.dbf");
            // Without this line a check that returned normally would pass unnoticed.
            ADD_FAILURE() << "no error for code " << code;
        } catch (const InOutError& e) {
            EXPECT_EQ(e.code(), code);
            EXPECT_STREQ(e.what(), message.c_str());
        }
    }
}

TEST(CellCheckHelpersTest, RoundsHalvesToEven) {
    constexpr long long kDay = 86400;
    // An exact half goes to the even neighbour: 0.5 gives 0, while 1.5 and 2.5 both give 2.
    EXPECT_EQ(roundDaysHalfEven(kDay / 2), 0);
    EXPECT_EQ(roundDaysHalfEven(kDay + kDay / 2), 2);
    EXPECT_EQ(roundDaysHalfEven(2 * kDay + kDay / 2), 2);
    // Ages are negative for files written after today began; halves below zero follow the same
    // rule, so -1.5 gives -2.
    EXPECT_EQ(roundDaysHalfEven(-kDay / 2), 0);
    EXPECT_EQ(roundDaysHalfEven(-kDay - kDay / 2), -2);
    // One second past the half is no longer a tie and rounds up.
    EXPECT_EQ(roundDaysHalfEven(kDay / 2 + 1), 1);
    EXPECT_EQ(roundDaysHalfEven(-1), 0);
}

TEST(CellCheckHelpersTest, SizeInThousands) {
    // Sizes are cut down to whole thousands of bytes, not units of 1024 and never rounded up: 1999
    // gives 1K.
    EXPECT_EQ(sizeText(0), "0K");
    EXPECT_EQ(sizeText(999), "0K");
    EXPECT_EQ(sizeText(1999), "1K");
    EXPECT_EQ(sizeText(1500000), "1500K");
    EXPECT_EQ(sizeText(3000000000LL), "3000000K");
}

}  // namespace
}  // namespace tavrel
