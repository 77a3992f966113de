#pragma once
// A stored colour value, as the settings hold it: 0x00BBGGRR, an entry of the desktop's
// colour scheme (0x80000000 + its index), or the no-colour value.

#include <cstdint>

namespace tavrel {

using ColorValue = std::uint32_t;

inline constexpr ColorValue kColorNone = 0x1FFFFFFF;
inline constexpr ColorValue kSystemColorFlag = 0x80000000;

// The scheme entries the program names in code.
inline constexpr ColorValue kColorWindowText = kSystemColorFlag | 0x08;  // clWindowText
inline constexpr ColorValue kColorButtonFace = kSystemColorFlag | 0x0F;  // clBtnFace

constexpr ColorValue rgbColorValue(int red, int green, int blue) {
    return static_cast<ColorValue>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}
constexpr bool isSystemColorValue(ColorValue v) {
    return (v & kSystemColorFlag) != 0;
}
// The scheme entry of a system colour value.
constexpr int systemColorIndex(ColorValue v) {
    return static_cast<int>(v & 0xFFu);
}

}  // namespace tavrel
