/*
 * Pins the zone through TZ and checks the clock's local times against civilFromSeconds applied to
 * a shifted count of seconds. Each test sets its zone before it makes a clock, and TearDown
 * removes TZ so the zone does not reach later tests.
 */
#include "platform/posix/posix_clock.h"

#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

#include "platform/calendar.h"

namespace tavrel {
namespace {

class PosixClockTest : public ::testing::Test {
protected:
    void setZone(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }
    void TearDown() override {
        unsetenv("TZ");
        tzset();
    }
    static long offsetNow() {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        return local.tm_gmtoff;
    }
};

TEST_F(PosixClockTest, FixedOffset) {
    // POSIX counts TZ offsets westward, so "-3" is three hours ahead of UTC and 11:20:22 becomes
    // 14:20:22.
    setZone("XYZ-3");
    PosixClock clock;
    EXPECT_EQ(clock.utcToLocal({901192822, 0}), (LocalDateTime{1998, 7, 23, 14, 20, 22}));
    const auto expected = civilFromSeconds(std::time(nullptr) + 3 * 3600LL);
    const auto today = clock.today();
    EXPECT_EQ(today, (LocalDate{expected.year, expected.month, expected.day}));
}

TEST_F(PosixClockTest, UsesTheOffsetInForceNowForEveryDate) {
    setZone("CET-1CEST,M3.5.0,M10.5.0/3");
    const long now = offsetNow();
    // A date in the other season than today's: its own offset would differ from now's.
    const std::int64_t other = now == 3600 ? 901192822 /* July */ : 915148800 /* January */;
    PosixClock clock;
    // In winter the July moment is shifted by 3600 seconds, not by July's own 7200.
    EXPECT_EQ(clock.utcToLocal({other, 0}), civilFromSeconds(other + now));
}

}  // namespace
}  // namespace tavrel
