#pragma once
// Unsigned 32-bit numbers as four bytes, least significant first: how the registry stores
// its numbers and how the prober's frames carry theirs.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tavrel {

// The four bytes of the number, least significant first.
inline std::vector<std::uint8_t> littleEndian32Bytes(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

// The number in the first four bytes, least significant first; bytes missing from a
// shorter span count as zero, and bytes beyond the fourth are not read.
constexpr std::uint32_t littleEndian32Of(std::span<const std::uint8_t> bytes) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < bytes.size() && i < 4; ++i) {
        value |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    }
    return value;
}

}  // namespace tavrel
