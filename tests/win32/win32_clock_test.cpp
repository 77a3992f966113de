/*
 * Compares the Windows clock's local times and its date of today with values worked out from the
 * Win32 API itself. The expected local time takes a second route: the bias in force now is
 * subtracted from the tick count, and FileTimeToSystemTime splits the result into parts. The
 * FILETIME moments go through fromFiletime before the clock sees them, so a fault in either step
 * shows. Nothing here sets the time zone; the tests take it as they find it.
 */
#include "platform/win32/win32_clock.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32/win32_file_system.h"
#include "tests/win32/win32_test_support.h"

namespace tavrel::testing {
namespace {

using win32::Win32Clock;

// Local = UTC - bias, with the bias in force now (daylight saving included).
long currentBiasMinutes() {
    TIME_ZONE_INFORMATION zone{};
    const DWORD which = GetTimeZoneInformation(&zone);
    if (which == TIME_ZONE_ID_DAYLIGHT) {
        return zone.Bias + zone.DaylightBias;
    }
    if (which == TIME_ZONE_ID_STANDARD) {
        return zone.Bias + zone.StandardBias;
    }
    return zone.Bias;
}

LocalDateTime expectedLocal(const FILETIME& utc) {
    // A tick is 100 ns, so a minute is 60 * 10000000 ticks. A bias of -120 (two hours ahead of
    // UTC) adds 72000000000 ticks, more than a 32-bit long holds, hence the widening before the
    // multiplication.
    const std::int64_t ticks = ticksOf(utc) - std::int64_t{currentBiasMinutes()} * 60 * 10000000;
    const FILETIME shifted = filetimeOf(ticks);
    SYSTEMTIME parts{};
    EXPECT_TRUE(FileTimeToSystemTime(&shifted, &parts));
    return LocalDateTime{parts.wYear, parts.wMonth,  parts.wDay,
                         parts.wHour, parts.wMinute, parts.wSecond};
}

TEST(Win32Clock, UtcToLocalAppliesTheOffsetInForceNow) {
    const Win32Clock clock;
    const std::vector<FILETIME> moments = {
        utcFiletime(1998, 7, 23, 11, 20, 22),
        utcFiletime(2024, 1, 15, 12, 0, 0),  // winter and summer alike
        utcFiletime(2024, 7, 15, 12, 0, 0),
        utcFiletime(1980, 1, 1, 0, 0, 0),
        utcFiletime(2107, 12, 31, 23, 59, 58),
        utcFiletime(2024, 3, 31, 23, 30, 0),  // the local date may move to April
    };
    for (const auto& moment : moments) {
        const FileTime utc = win32::fromFiletime(moment);
        SCOPED_TRACE(utc.seconds);
        EXPECT_EQ(clock.utcToLocal(utc), expectedLocal(moment));
    }
}

TEST(Win32Clock, UtcToLocalUsesOneOffsetForWinterAndSummer) {
    const Win32Clock clock;
    const LocalDateTime winter =
        clock.utcToLocal(win32::fromFiletime(utcFiletime(2023, 1, 15, 12, 0, 0)));
    const LocalDateTime summer =
        clock.utcToLocal(win32::fromFiletime(utcFiletime(2023, 7, 15, 12, 0, 0)));
    EXPECT_EQ(winter.hour * 60 + winter.minute, summer.hour * 60 + summer.minute);
    EXPECT_EQ(winter.day, summer.day);

    // With a zone that has daylight saving, the offset is one of its two.
    const char* zone = std::getenv("TZ");
    if (zone != nullptr && std::string(zone) == "Europe/Berlin") {
        // Noon UTC shown as 13:00 gives 60, shown as 14:00 gives 120. Which one applies depends on
        // the day the test runs.
        const int offset = (winter.hour - 12) * 60 + winter.minute;
        EXPECT_TRUE(offset == 60 || offset == 120) << offset;
    }
}

TEST(Win32Clock, UtcToLocalDropsTheFractionOfASecond) {
    const Win32Clock clock;
    const FILETIME moment = utcFiletime(1998, 7, 23, 11, 20, 22, 9999999);
    const LocalDateTime local = clock.utcToLocal(win32::fromFiletime(moment));
    EXPECT_EQ(local, expectedLocal(utcFiletime(1998, 7, 23, 11, 20, 22)));
}

TEST(Win32Clock, MomentsWindowsCannotShowFallOutsideThePackableYears) {
    const Win32Clock clock;
    // The first moment lies before 1601, where FILETIME starts; the second is far past 30827, the
    // last year a SYSTEMTIME holds. Both come back with the year at the nearer end.
    EXPECT_EQ(clock.utcToLocal(FileTime{-20000000000LL, 0}).year, 1601);
    EXPECT_EQ(clock.utcToLocal(FileTime{INT64_MAX / 4, 0}).year, 30827);
}

TEST(Win32Clock, TodayIsTheLocalDate) {
    const Win32Clock clock;
    for (int attempt = 0; attempt < 3; ++attempt) {
        SYSTEMTIME before{};
        GetLocalTime(&before);
        const LocalDate today = clock.today();
        SYSTEMTIME after{};
        GetLocalTime(&after);
        // The date is read on both sides of today(), so a changed day makes the comparison
        // meaningless and the round is repeated.
        if (before.wDay != after.wDay) {
            continue;  // midnight passed meanwhile
        }
        EXPECT_EQ(today, (LocalDate{before.wYear, before.wMonth, before.wDay}));
        return;
    }
    FAIL() << "the date kept changing";
}

}  // namespace
}  // namespace tavrel::testing
