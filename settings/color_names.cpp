/*
 * Keeps one table of 42 colour names and values, put together at compile time. NameToColor and
 * ColorToName search it from the front and fall back to number text where no entry matches, so a
 * colour without a name still survives the trip to text and back. List positions are a separate
 * matter: ColorNum searches just the sixteen list colours.
 */
#include "settings/color_names.h"

#include <cstdio>
#include <string_view>

#include "platform/ascii_case.h"
#include "settings/integer_text.h"

namespace tavrel {

namespace {

// The order matters, as ColorNum returns a position in this table. Red sits in the low byte:
// clMaroon is 0x00000080, clNavy 0x00800000.
constexpr std::array<NamedColor, 16> kListColors = {{
    {"Black", "clBlack", 0x00000000},
    {"Maroon", "clMaroon", 0x00000080},
    {"Green", "clGreen", 0x00008000},
    {"Olive", "clOlive", 0x00008080},
    {"Navy", "clNavy", 0x00800000},
    {"Purple", "clPurple", 0x00800080},
    {"Teal", "clTeal", 0x00808000},
    {"Gray", "clGray", 0x00808080},
    {"Silver", "clSilver", 0x00C0C0C0},
    {"Red", "clRed", 0x000000FF},
    {"Lime", "clLime", 0x0000FF00},
    {"Yellow", "clYellow", 0x0000FFFF},
    {"Blue", "clBlue", 0x00FF0000},
    {"Fuchsia", "clFuchsia", 0x00FF00FF},
    {"Aqua", "clAqua", 0x00FFFF00},
    {"White", "clWhite", 0x00FFFFFF},
}};

// The desktop scheme entries, entry n at position n.
constexpr std::array<const char*, 25> kSystemColorNames = {
    "clScrollBar",    "clBackground",  "clActiveCaption", "clInactiveCaption",
    "clMenu",         "clWindow",      "clWindowFrame",   "clMenuText",
    "clWindowText",   "clCaptionText", "clActiveBorder",  "clInactiveBorder",
    "clAppWorkSpace", "clHighlight",   "clHighlightText", "clBtnFace",
    "clBtnShadow",    "clGrayText",    "clBtnText",       "clInactiveCaptionText",
    "clBtnHighlight", "cl3DDkShadow",  "cl3DLight",       "clInfoText",
    "clInfoBk"};

constexpr std::array<ColorVocabularyEntry, 42> makeVocabulary() {
    std::array<ColorVocabularyEntry, 42> vocabulary{};
    std::size_t i = 0;
    for (const auto& color : kListColors) {
        vocabulary[i++] = {color.name, color.value};
    }
    for (std::size_t n = 0; n < kSystemColorNames.size(); ++n) {
        // The position becomes the low byte: clBtnFace stands at 15 and gets 0x8000000F. A name
        // inserted in the middle would shift the values after it.
        vocabulary[i++] = {kSystemColorNames[n], kSystemColorFlag + static_cast<ColorValue>(n)};
    }
    // i is 41 here, the last place. More names without a larger array would fail to compile, as
    // kVocabulary is a constant expression.
    vocabulary[i] = {"clNone", kColorNone};
    return vocabulary;
}

constexpr std::array<ColorVocabularyEntry, 42> kVocabulary = makeVocabulary();

}  // namespace

const std::array<NamedColor, 16>& ColorNameTable() {
    return kListColors;
}

const std::array<ColorVocabularyEntry, 42>& ColorVocabulary() {
    return kVocabulary;
}

ColorValue NameToColor(const std::string& text) {
    for (const auto& entry : kVocabulary) {
        if (equalsIgnoringAsciiCase(text, entry.name)) {
            return entry.value;
        }
    }
    // The cast keeps the bit pattern: "$80000019" reads as a negative integer and becomes
    // 0x80000019 again.
    return static_cast<ColorValue>(TextToInteger(text));
}

std::string ColorToName(ColorValue value) {
    for (const auto& entry : kVocabulary) {
        if (entry.value == value) {
            return entry.name;
        }
    }
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "$%08X", static_cast<unsigned>(value));
    return buffer;
}

int ColorNum(const std::string& text) {
    for (std::size_t i = 0; i < kListColors.size(); ++i) {
        // Case counts here: "clOlive" gives 3, while "clolive" gives 1, as does a system name such
        // as "clBtnFace".
        if (text == kListColors[i].name) {
            return static_cast<int>(i);
        }
    }
    return 1;  // Maroon
}

}  // namespace tavrel
