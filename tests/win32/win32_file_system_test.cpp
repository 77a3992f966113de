/*
 * Checks the Win32 file system backend against real files. The fixture tests create files of known
 * size and last write time in a temporary directory, then ask Win32FileSystem about them through
 * path strings with isDirectory, findFirst, openForLength and readContent. Failures of the last
 * two are expected as InOutError carrying the system's error code, while the searches answer with
 * an empty result. Raw CreateFileW handles play the part of another program holding a file, and
 * prove afterwards that nothing was left open. Where Wine differs from Windows, a test picks other
 * rules or skips.
 */
#include "platform/win32/win32_file_system.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/calendar.h"
#include "platform/errors.h"
#include "platform/give_up.h"
#include "platform/sha256.h"
#include "tests/fixtures/found_entry.h"
#include "tests/fixtures/temp_dir.h"
#include "tests/platform/find_first_cases.h"
#include "tests/win32/win32_test_support.h"

namespace tavrel::testing {
namespace {

using win32::Win32FileSystem;

// A FILETIME counts steps of 100 nanoseconds, so a second holds ten million of them.
constexpr std::int64_t kTicksPerSecond = 10000000;

// Gives the seconds since 1970 for a moment in UTC, without checking the ranges of its arguments.
// Moments before 1970 come out negative: 31 December 1969, 23:59:59 is day -1, so -86400 + 86399 =
// -1.
std::int64_t unixSeconds(int year, int month, int day, int hour, int minute, int second) {
    return daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

// Runs each row in both directions, so a pair holds only if neither conversion loses anything. The
// nanoseconds in the table are therefore multiples of 100.
TEST(Win32FileTimeConversion, FiletimeToSecondsAndNanosecondsSince1970) {
    struct Case {
        std::int64_t ticks;
        FileTime expected;
    };
    // Ticks from the start of 1601, where a FILETIME begins, to the start of 1970: 11644473600
    // seconds times ten million.
    const std::int64_t epoch = 116444736000000000;
    // The nanoseconds never go below zero, so a moment before 1970 rounds its seconds down and
    // counts forward from there. One tick before the epoch is second -1 plus 999999900 ns; a
    // quarter of a second before it is -1 plus 750000000 ns.
    const std::vector<Case> cases = {
        {epoch, {0, 0}},
        {epoch + 1, {0, 100}},
        {epoch - 1, {-1, 999999900}},
        {epoch - kTicksPerSecond / 4, {-1, 750000000}},
        {0, {-11644473600, 0}},
        {ticksOf(utcFiletime(1998, 7, 23, 11, 20, 22, 5000000)),
         {unixSeconds(1998, 7, 23, 11, 20, 22), 500000000}},
        {ticksOf(utcFiletime(2107, 12, 31, 23, 59, 59)),
         {unixSeconds(2107, 12, 31, 23, 59, 59), 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ticks);
        const FileTime converted = win32::fromFiletime(filetimeOf(c.ticks));
        EXPECT_EQ(converted, c.expected);
        FILETIME back{};
        ASSERT_TRUE(win32::toFiletime(c.expected, back));
        EXPECT_EQ(ticksOf(back), c.ticks);
    }
}

// The refusals cover one second before 1601, which would need negative ticks, a count of seconds
// whose ticks overflow 64 bits, and nanoseconds on either side of the range 0 to 999999999.
TEST(Win32FileTimeConversion, MomentsAFiletimeCannotHoldAreRefused) {
    FILETIME unused{};
    EXPECT_FALSE(win32::toFiletime(FileTime{-11644473601, 0}, unused));
    EXPECT_FALSE(win32::toFiletime(FileTime{INT64_MAX / 2, 0}, unused));
    EXPECT_FALSE(win32::toFiletime(FileTime{0, -1}, unused));
    EXPECT_FALSE(win32::toFiletime(FileTime{0, 1000000000}, unused));
}

// GoogleTest builds a new fixture object for each test, so every test has its own TempDir and
// files made by one cannot turn up in the searches of another.
class Win32FileSystemTest : public ::testing::Test {
protected:
    // Makes a file in the temporary directory and returns its native path, for tests that also
    // call the Windows API on it. The name is taken as UTF-8, so names outside ASCII work whatever
    // the code page.
    std::filesystem::path file(const std::string& name, std::int64_t size = 0,
                               FILETIME lastWrite = utcFiletime(1998, 7, 23, 11, 20, 22)) {
        const auto path = m_dir.path() / std::filesystem::u8path(name);
        makeFile(path, size, lastWrite);
        return path;
    }
    // Names the same place as file() does, but as the string handed to the file system under test.
    // The name may hold wildcards or stand for something that does not exist.
    std::string at(const std::string& name) const {
        return programPath(m_dir.path() / std::filesystem::u8path(name));
    }
    std::string dir() const { return programPath(m_dir.path()); }

    TempDir m_dir;
    Win32FileSystem m_fs;
};

TEST_F(Win32FileSystemTest, IsDirectoryOnlyForExistingDirectories) {
    file("data.dbf");
    m_dir.makeDir("sub");
    struct Case {
        std::string path;
        bool expected;
    };
    // The false rows must be answers and not exceptions, which would fail the test. That goes for
    // the empty path too, and for the last row, whose bytes are not valid UTF-8.
    const std::vector<Case> cases = {
        {dir(), true},
        {dir() + "\\", true},
        {at("sub"), true},
        {dir() + "\\\\sub", true},  // a doubled separator is accepted
        {at("data.dbf"), false},
        {at("missing"), false},
        {at("missing\\deeper"), false},
        {at("su?"), false},  // no wildcards here
        {"", false},
        // A zero character must not cut the path short to the directory before it.
        {dir() + std::string(1, '\0') + "junk", false},
        {"\xff\xfe", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(m_fs.isDirectory(c.path), c.expected);
    }
}

TEST_F(Win32FileSystemTest, FindFirstGivesNameKindAndLastWriteTime) {
    struct Case {
        std::string name;
        FILETIME written;
        FileTime expected;
    };
    // before1970.dbf is written three quarters of a second before 1970, at 23:59:59.25, and must
    // come back as second -1 plus 250000000 ns.
    const std::vector<Case> cases = {
        {"pstudent.dbf",
         utcFiletime(1998, 7, 23, 11, 20, 22, 5000000),
         {unixSeconds(1998, 7, 23, 11, 20, 22), 500000000}},
        {"old.dbf", utcFiletime(1975, 3, 1, 8, 0, 0), {unixSeconds(1975, 3, 1, 8, 0, 0), 0}},
        {"before1970.dbf", utcFiletime(1969, 12, 31, 23, 59, 59, 2500000), {-1, 250000000}},
        {"future.dbf", utcFiletime(2150, 1, 1, 0, 0, 0), {unixSeconds(2150, 1, 1, 0, 0, 0), 0}},
        {"Grüße-данные.dbf",
         utcFiletime(2024, 2, 29, 23, 59, 58),
         {unixSeconds(2024, 2, 29, 23, 59, 58), 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The files pile up in one directory, so from the second row on an exact name has to pick
        // its own entry among several.
        file(c.name, 10, c.written);
        const auto entry = entryOf(m_fs, at(c.name));
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(entry->name, c.name);
        EXPECT_FALSE(entry->isDirectory);
        EXPECT_EQ(entry->lastWriteUtc, c.expected);
    }
}

TEST_F(Win32FileSystemTest, FindFirstMatchesWildcardsAndReportsDirectories) {
    // Only this file fits the patterns below, so the checks do not depend on the order in which
    // the directory lists its entries.
    file("data1.bin");
    m_dir.makeDir("sub");
    const auto byWildcard = entryOf(m_fs, at("data?.bin"));
    ASSERT_TRUE(byWildcard.has_value());
    EXPECT_EQ(byWildcard->name, "data1.bin");
    EXPECT_FALSE(byWildcard->isDirectory);

    const auto byStar = entryOf(m_fs, at("*.bin"));
    ASSERT_TRUE(byStar.has_value());
    EXPECT_EQ(byStar->name, "data1.bin");

    // A plain name finds a directory as well as a file; only isDirectory tells the caller which it
    // was.
    const auto directory = entryOf(m_fs, at("sub"));
    ASSERT_TRUE(directory.has_value());
    EXPECT_EQ(directory->name, "sub");
    EXPECT_TRUE(directory->isDirectory);

    // A leading separator on the file name doubles the one between directory and name.
    const auto doubled = entryOf(m_fs, dir() + "\\\\data1.bin");
    ASSERT_TRUE(doubled.has_value());
    EXPECT_EQ(doubled->name, "data1.bin");
}

// The same tables run against the Linux backend.
TEST_F(Win32FileSystemTest, FindFirstWithWildcardsAnswersAsWindowsDoes) {
    // The lambda supplies what is particular to this backend, the spelling of a directory's path.
    // Wine is held to a rule set of its own.
    expectFindFirstCases(
        m_dir, m_fs, [](const std::filesystem::path& dir) { return programPath(dir); },
        runningUnderWine() ? FindFirstRules::wine : FindFirstRules::windows);
}

TEST_F(Win32FileSystemTest, FindFirstPatternsFindTheNamesWindowsFinds) {
    expectPatternTable(
        m_dir, m_fs, [](const std::filesystem::path& dir) { return programPath(dir); },
        runningUnderWine() ? FindFirstRules::wine : FindFirstRules::windows);
}

TEST_F(Win32FileSystemTest, FindFirstGivesNothingWhenNothingMatches) {
    // This file is the bait for two patterns: the directory with a trailing separator names no
    // entry although the file is in it, and the name followed by a zero character and an x would
    // find the file if it were cut at the zero.
    file("data1.bin");
    for (const std::string& pattern :
         {at("missing.dbf"), at("*.dbf"), at("nodir\\data1.bin"), dir() + "\\", std::string(),
          at("data1.bin") + std::string(1, '\0') + "x"}) {
        SCOPED_TRACE(pattern);
        EXPECT_FALSE(entryOf(m_fs, pattern).has_value());
    }
}

TEST_F(Win32FileSystemTest, OpenForLengthGivesTheSizeInBytes) {
    // Zero is an ordinary length here and not a sign of failure, since failures are thrown.
    for (const std::int64_t size : {0LL, 1LL, 999LL, 1999LL, 1500000LL}) {
        SCOPED_TRACE(size);
        const std::string name = "size" + std::to_string(size) + ".dbf";
        file(name, size);
        EXPECT_EQ(m_fs.openForLength(at(name)), size);
    }
}

TEST_F(Win32FileSystemTest, ACallGivenUpAfterItReturnedLeavesLaterCallsAlone) {
    file("given.dbf", 1234);
    // Declared outside the block below, so that it can still be triggered once the first scope has
    // ended.
    auto giveUp = std::make_shared<GiveUp>();
    {
        // A call made for a caller who may give up on it: its thread can be cancelled.
        const GiveUpScope scope(giveUp);
        EXPECT_TRUE(m_fs.isDirectory(dir()));
        EXPECT_TRUE(entryOf(m_fs, at("given.dbf")).has_value());
        EXPECT_EQ(m_fs.openForLength(at("given.dbf")), 1234);
        // The open of a file found, as the check makes it, is such a call too.
        const FileSystem::Found found = m_fs.findFirst(at("given.dbf"));
        ASSERT_TRUE(found.file);
        EXPECT_EQ(found.file->open().length, 1234);
        // Asked after the open, confirmed() has to give the entry just as findFirst reported it,
        // the file not having changed in between.
        EXPECT_EQ(found.file->confirmed(), found.entry);
    }
    // Given up once it is over: nothing is cancelled, the thread's next calls answer.
    giveUp->trigger();
    EXPECT_TRUE(m_fs.isDirectory(dir()));
    EXPECT_EQ(m_fs.openForLength(at("given.dbf")), 1234);
    // A scope whose caller gave up before the call: the call still answers rightly.
    const GiveUpScope again(giveUp);
    EXPECT_EQ(m_fs.openForLength(at("given.dbf")), 1234);
}

TEST_F(Win32FileSystemTest, OpenForLengthTakesLengthsBeyondThirtyTwoBits) {
    // That is 5368709243 bytes. Cut to 32 bits it would read 1073741947, so a lost high half shows
    // up as a wrong length.
    const std::int64_t size = 5LL * 1024 * 1024 * 1024 + 123;
    // Making the file may fail for want of disk space, which says nothing about openForLength, so
    // the test is skipped. The call under test stands outside the try, and an exception from it
    // still fails the test.
    try {
        file("large.dbf", size);
    } catch (const std::exception& e) {
        GTEST_SKIP() << "no room for a file of " << size << " bytes here: " << e.what();
    }
    EXPECT_EQ(m_fs.openForLength(at("large.dbf")), size);
}

TEST_F(Win32FileSystemTest, OpenForLengthLeavesTheFileClosedAndUnchanged) {
    const FILETIME written = utcFiletime(2001, 5, 6, 7, 8, 10);
    const auto path = file("kept.dbf", 4242, written);
    EXPECT_EQ(m_fs.openForLength(at("kept.dbf")), 4242);

    // An exclusive open succeeds only when no other handle is left open.
    const HANDLE exclusive = CreateFileW(path.wstring().c_str(), GENERIC_READ, 0, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(exclusive, INVALID_HANDLE_VALUE) << GetLastError();
    CloseHandle(exclusive);
    // openForLength asks for write access, as the read-only test further down shows, but must
    // write nothing, so the stamp is still the one given at creation.
    const auto entry = entryOf(m_fs, at("kept.dbf"));
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->lastWriteUtc, win32::fromFiletime(written));
}

// Returns the code of the InOutError that opening the path must throw, and checks that its text
// belongs to that code. An open that succeeds is recorded with ADD_FAILURE, because FAIL cannot be
// used in a function that returns a value; the 0 returned then matches none of the codes the
// callers expect.
int openFailureCode(Win32FileSystem& fs, const std::string& path) {
    try {
        fs.openForLength(path);
    } catch (const InOutError& e) {
        EXPECT_EQ(std::string(e.what()), InOutError::messageFor(e.code()));
        return e.code();
    }
    ADD_FAILURE() << "opening " << path << " succeeded";
    return 0;
}

TEST_F(Win32FileSystemTest, OpenForLengthFailuresCarryTheSystemCode) {
    file("data1.bin");
    m_dir.makeDir("sub");
    // An absent file and an absent directory on the way to it have different codes, and the
    // difference must reach the caller.
    EXPECT_EQ(openFailureCode(m_fs, at("missing.dbf")), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(openFailureCode(m_fs, at("nodir\\missing.dbf")), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(openFailureCode(m_fs, at("sub")), ERROR_ACCESS_DENIED);  // a directory
    // A name found only through a wildcard cannot be opened.
    const int wildcard = openFailureCode(m_fs, at("data?.bin"));
    EXPECT_TRUE(wildcard == ERROR_FILE_NOT_FOUND || wildcard == ERROR_PATH_NOT_FOUND ||
                wildcard == ERROR_INVALID_NAME)
        << wildcard;
    // Never a shorter name than the one asked for.
    EXPECT_EQ(openFailureCode(m_fs, at("data1.bin") + std::string(1, '\0') + "x"),
              ERROR_INVALID_NAME);

    // openFailureCode compares the text only with messageFor, so a change of wording would pass
    // there. Here the words themselves are pinned.
    try {
        m_fs.openForLength(at("missing.dbf"));
        FAIL() << "opened a missing file";
    } catch (const InOutError& e) {
        EXPECT_STREQ(e.what(), "File not found");
    }
}

TEST_F(Win32FileSystemTest, FileHeldOpenWithoutWriteSharingGivesIoError32) {
    const auto path = file("locked.dbf", 100);
    // This handle shares reading alone. The default mode also wants write access, so Windows turns
    // the open down with a sharing violation, code 32.
    const HANDLE holder = CreateFileW(path.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE) << GetLastError();
    try {
        m_fs.openForLength(at("locked.dbf"));
        // Unlike FAIL, this does not return from the test, so the holder is still closed below.
        ADD_FAILURE() << "opened a file held without write sharing";
    } catch (const InOutError& e) {
        EXPECT_EQ(e.code(), ERROR_SHARING_VIOLATION);
        EXPECT_STREQ(e.what(), "I/O error 32");
    }
    CloseHandle(holder);

    // The failed open left nothing open: the file can now be opened exclusively.
    const HANDLE exclusive = CreateFileW(path.wstring().c_str(), GENERIC_READ, 0, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(exclusive, INVALID_HANDLE_VALUE) << GetLastError();
    CloseHandle(exclusive);
}

TEST_F(Win32FileSystemTest, ReadOnlyFileGivesFileAccessDenied) {
    const auto path = file("readonly.dbf", 100);
    ASSERT_TRUE(SetFileAttributesW(path.wstring().c_str(), FILE_ATTRIBUTE_READONLY));
    // Wine run by root does not enforce the read-only attribute, as root may write
    // to any file; the test needs a system that refuses the write.
    const HANDLE probe =
        CreateFileW(path.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        // DeleteFileW refuses read-only files, so the attribute comes off on this early way out as
        // well, before the fixture is torn down.
        SetFileAttributesW(path.wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
        GTEST_SKIP() << "this system lets read-only files be opened for writing (Wine run "
                        "by root does); the unprivileged run of this test shows the refusal";
    }
    try {
        m_fs.openForLength(at("readonly.dbf"));
        ADD_FAILURE() << "opened a read-only file for writing";
    } catch (const InOutError& e) {
        EXPECT_EQ(e.code(), ERROR_ACCESS_DENIED);
        EXPECT_STREQ(e.what(), "File access denied");
    }
    SetFileAttributesW(path.wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The monitoring check opens copies for reading only: a copy held by a program that shares
// it for reading alone is measured, a read-only copy too, and a device named like a copy
// is no copy.
TEST_F(Win32FileSystemTest, ReadOnlyModeMeasuresWhatTheWindowCannotOpenAndNoDevice) {
    // Both modes are put to the same held file: m_fs wants to write and is refused, while this one
    // asks for reading, which the holder shares, and gets the length.
    Win32FileSystem readOnly(OpenMode::ReadOnly);
    const auto held = file("held.dbf", 321);
    const HANDLE holder = CreateFileW(held.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE) << GetLastError();
    EXPECT_EQ(openFailureCode(m_fs, at("held.dbf")), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(readOnly.openForLength(at("held.dbf")), 321);
    CloseHandle(holder);

    const auto kept = file("kept.dbf", 4096);
    ASSERT_TRUE(SetFileAttributesW(kept.wstring().c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(readOnly.openForLength(at("kept.dbf")), 4096);
    SetFileAttributesW(kept.wstring().c_str(), FILE_ATTRIBUTE_NORMAL);

    // Windows takes NUL for the null device in whatever directory, so a plain open would succeed.
    // Both spellings have to be reported as not found.
    EXPECT_EQ(openFailureCode(readOnly, "NUL"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(openFailureCode(readOnly, "\\\\.\\NUL"), ERROR_FILE_NOT_FOUND);
}

TEST_F(Win32FileSystemTest, ContentIsReadWholeForItsDigestAndOnlyFromDiskFiles) {
    const auto abc = file("abc.dbf", 0, utcFiletime(2026, 12, 20, 8, 0, 0));
    {
        const HANDLE writer = CreateFileW(abc.wstring().c_str(), GENERIC_WRITE, 0, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(writer, INVALID_HANDLE_VALUE) << GetLastError();
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(writer, "abc", 3, &written, nullptr));
        // Writing moves the last write time to the present, so the stamp is set again after
        // WriteFile, on the same handle.
        const FILETIME stamp = utcFiletime(2026, 12, 20, 8, 0, 0);
        ASSERT_TRUE(SetFileTime(writer, nullptr, nullptr, &stamp));
        CloseHandle(writer);
    }
    for (Win32FileSystem* fileSystem : {&m_fs}) {
        const FileSystem::Content content = fileSystem->readContent(at("abc.dbf"));
        EXPECT_EQ(hexOf(content.sha256),
                  "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
        EXPECT_EQ(content.bytesRead, 3);
        EXPECT_EQ(content.length, 3);
        ASSERT_TRUE(content.lastWriteUtc.has_value());
        EXPECT_EQ(content.lastWriteUtc->seconds, unixSeconds(2026, 12, 20, 8, 0, 0));
    }
    // A copy held open by a writer that shares nothing but reading is still read.
    const auto big = file("big.dbf", 3 * 1024 * 1024 + 5);
    // This holder has write access itself, so Windows admits a second open only if that one shares
    // writing in its turn.
    const HANDLE holder =
        CreateFileW(big.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE) << GetLastError();
    Win32FileSystem readOnly(OpenMode::ReadOnly);
    EXPECT_EQ(readOnly.readContent(at("big.dbf")).bytesRead, 3 * 1024 * 1024 + 5);
    CloseHandle(holder);

    // Gives 0 when the read goes through, which fails each of the comparisons below.
    const auto failureOf = [&](const std::string& path) {
        try {
            readOnly.readContent(path);
        } catch (const InOutError& failure) {
            return failure.code();
        }
        return 0;
    };
    EXPECT_EQ(failureOf(at("missing.dbf")), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(failureOf("NUL"), ERROR_FILE_NOT_FOUND);
    EXPECT_NE(failureOf(dir()), 0);  // a directory is not read
    // Given up before it starts, nothing is read.
    auto giveUp = std::make_shared<GiveUp>();
    // Triggered before the scope begins. The same abc.dbf was read without trouble above, so the
    // not-found code below comes from the giving up and not from the disk. openForLength, by
    // contrast, still answered under a scope given up beforehand.
    giveUp->trigger();
    GiveUpScope scope(giveUp);
    EXPECT_EQ(failureOf(at("abc.dbf")), ERROR_FILE_NOT_FOUND);
}

}  // namespace
}  // namespace tavrel::testing
