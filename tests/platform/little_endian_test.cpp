/*
 * Checks that 32-bit numbers become four bytes, lowest first, and read back unchanged, and how
 * spans of other lengths are read.
 */
#include "platform/little_endian.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace tavrel {
namespace {

TEST(LittleEndian, NumbersRoundTripLeastSignificantByteFirst) {
    // Values on both sides of bits 7, 8 and 31, where a sign-extended or lost byte would show.
    const std::vector<std::uint32_t> numbers = {
        0, 1, 0x7F, 0x80, 0xFF, 0x100, 0x12345678, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
    for (const std::uint32_t n : numbers) {
        const std::vector<std::uint8_t> bytes = littleEndian32Bytes(n);
        ASSERT_EQ(bytes.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(bytes[i], static_cast<std::uint8_t>(n >> (8 * i))) << n;
        }
        EXPECT_EQ(littleEndian32Of(bytes), n);
    }
    EXPECT_EQ(littleEndian32Bytes(0x12345678), (std::vector<std::uint8_t>{0x78, 0x56, 0x34, 0x12}));
}

TEST(LittleEndian, AShorterSpanReadsAsZerosAboveAndALongerOneStopsAtFourBytes) {
    EXPECT_EQ(littleEndian32Of(std::vector<std::uint8_t>{}), 0u);
    EXPECT_EQ(littleEndian32Of(std::vector<std::uint8_t>{0x01}), 1u);
    EXPECT_EQ(littleEndian32Of(std::vector<std::uint8_t>{0x34, 0x12}), 0x1234u);
    // The fourth byte, 0x80, fills bits 24 to 31; the fifth, 0xFF, must leave the result alone.
    EXPECT_EQ(littleEndian32Of(std::vector<std::uint8_t>{0x01, 0x00, 0x00, 0x80, 0xFF}),
              0x80000001u);
}

}  // namespace
}  // namespace tavrel
