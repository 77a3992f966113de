#pragma once
// Colour names: the sixteen colours the program offers and stores, the 42-name
// vocabulary it accepts, and the conversions between names, values and list positions.

#include <array>
#include <cstdint>
#include <string>

#include "settings/color_value.h"

namespace tavrel {

struct NamedColor {
    const char* caption;  // "Olive"
    const char* name;     // "clOlive"
    ColorValue value;     // 0x00BBGGRR
};

// The sixteen list colours in list order.
const std::array<NamedColor, 16>& ColorNameTable();

struct ColorVocabularyEntry {
    const char* name;  // "clBtnFace"
    ColorValue value;  // 0x8000000F
};

// Every name NameToColor recognises and ColorToName produces, in matching order: the
// sixteen list colours, the twenty-five system colours, then "clNone".
const std::array<ColorVocabularyEntry, 42>& ColorVocabulary();

// Name (any ASCII case) or integer text to colour; throws ConvertError.
ColorValue NameToColor(const std::string& text);
// Colour to its vocabulary name, or "$" and eight upper-case hex digits.
std::string ColorToName(ColorValue value);
// Exact stored name to list position; anything else gives 1 (Maroon).
int ColorNum(const std::string& text);

}  // namespace tavrel
