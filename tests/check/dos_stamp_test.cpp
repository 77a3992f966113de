/*
 * Packs local times into 16-bit DOS date and time fields and back, checking the bit layout, the
 * two-second precision and the range limits.
 */
#include "check/dos_stamp.h"

#include <gtest/gtest.h>

namespace tavrel {
namespace {

TEST(DosStampTest, PacksFieldsIntoTheirBits) {
    const auto stamp = packDosStamp({1998, 7, 23, 11, 20, 22});
    ASSERT_TRUE(stamp.has_value());
    // The year is stored as its distance from 1980, so 1998 gives 18; the seconds are halved, so
    // 22 gives 11 below.
    EXPECT_EQ(stamp->date, (18 << 9) | (7 << 5) | 23);
    EXPECT_EQ(stamp->time, (11 << 11) | (20 << 5) | 11);
}

TEST(DosStampTest, RoundTripKeepsEvenSecondsAndDropsOdd) {
    const LocalDateTime odd{2024, 2, 29, 23, 59, 59};
    const auto unpacked = unpackDosStamp(*packDosStamp(odd));
    EXPECT_EQ(unpacked, (LocalDateTime{2024, 2, 29, 23, 59, 58}));
    const LocalDateTime even{1980, 1, 1, 0, 0, 0};
    EXPECT_EQ(unpackDosStamp(*packDosStamp(even)), even);
    // 2107 is 1980 + 127, the largest year that seven bits hold; 2108 is refused below.
    const LocalDateTime last{2107, 12, 31, 23, 59, 58};
    EXPECT_EQ(unpackDosStamp(*packDosStamp(last)), last);
}

TEST(DosStampTest, RejectsTimesOutsideItsRange) {
    for (const LocalDateTime& t :
         {LocalDateTime{1979, 12, 31, 23, 59, 59}, LocalDateTime{2108, 1, 1, 0, 0, 0},
          LocalDateTime{2023, 2, 29, 0, 0, 0}, LocalDateTime{2023, 13, 1, 0, 0, 0},
          LocalDateTime{2023, 1, 1, 24, 0, 0}}) {
        EXPECT_FALSE(packDosStamp(t).has_value()) << t.year << "-" << t.month << "-" << t.day;
    }
}

}  // namespace
}  // namespace tavrel
