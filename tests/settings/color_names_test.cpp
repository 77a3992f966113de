/*
 * Checks the conversions between colour names and 32-bit values in both directions, and the
 * position of a name in the list of sixteen colours. A vocabulary written out by hand is the
 * reference for the program's tables and the source of names and values for the tests that run
 * through all of them. Parameterized cases cover spellings and limits, and a round trip over many
 * values ties ColorToName and NameToColor together. The two look-ups differ in strictness:
 * NameToColor ignores ASCII case and throws on unknown text, while ColorNum needs the exact name
 * and falls back to 1.
 */
#include "settings/color_names.h"

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ascii_case.h"
#include "platform/errors.h"

namespace tavrel {
namespace {

// One expected pair. It is a type of its own, so the reference does not depend on the layout of
// the program's tables.
struct VocabularyName {
    const char* name;
    ColorValue value;
};

// The whole vocabulary written out here, independently of the program's table.
const std::vector<VocabularyName>& expectedVocabulary() {
    // The order is part of the expectation, as the tests compare by index. First come the 16 list
    // colours, then 25 names numbered upwards from 0x80000000 to 0x80000018, then clNone, 42 in
    // all. In the plain colours red is the lowest byte, so clRed is 0x000000FF and clBlue is
    // 0x00FF0000.
    static const std::vector<VocabularyName> names = {
        {"clBlack", 0x00000000},         {"clMaroon", 0x00000080},
        {"clGreen", 0x00008000},         {"clOlive", 0x00008080},
        {"clNavy", 0x00800000},          {"clPurple", 0x00800080},
        {"clTeal", 0x00808000},          {"clGray", 0x00808080},
        {"clSilver", 0x00C0C0C0},        {"clRed", 0x000000FF},
        {"clLime", 0x0000FF00},          {"clYellow", 0x0000FFFF},
        {"clBlue", 0x00FF0000},          {"clFuchsia", 0x00FF00FF},
        {"clAqua", 0x00FFFF00},          {"clWhite", 0x00FFFFFF},
        {"clScrollBar", 0x80000000},     {"clBackground", 0x80000001},
        {"clActiveCaption", 0x80000002}, {"clInactiveCaption", 0x80000003},
        {"clMenu", 0x80000004},          {"clWindow", 0x80000005},
        {"clWindowFrame", 0x80000006},   {"clMenuText", 0x80000007},
        {"clWindowText", 0x80000008},    {"clCaptionText", 0x80000009},
        {"clActiveBorder", 0x8000000A},  {"clInactiveBorder", 0x8000000B},
        {"clAppWorkSpace", 0x8000000C},  {"clHighlight", 0x8000000D},
        {"clHighlightText", 0x8000000E}, {"clBtnFace", 0x8000000F},
        {"clBtnShadow", 0x80000010},     {"clGrayText", 0x80000011},
        {"clBtnText", 0x80000012},       {"clInactiveCaptionText", 0x80000013},
        {"clBtnHighlight", 0x80000014},  {"cl3DDkShadow", 0x80000015},
        {"cl3DLight", 0x80000016},       {"clInfoText", 0x80000017},
        {"clInfoBk", 0x80000018},        {"clNone", 0x1FFFFFFF},
    };
    return names;
}

std::string upper(const std::string& text) {
    return asciiUpper(text);
}

std::string lower(const std::string& text) {
    return asciiLower(text);
}

TEST(ColorNameTable, HoldsTheSixteenListColoursInListOrder) {
    // The order of this table matters to callers, because ColorNum returns a position in it;
    // moving an entry changes the number given for its name.
    const auto& table = ColorNameTable();
    const auto& expected = expectedVocabulary();
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(table[i].name, expected[i].name);
        EXPECT_EQ(table[i].value, expected[i].value);
        // The caption is the name without its leading "cl".
        EXPECT_EQ(std::string("cl") + table[i].caption, table[i].name);
    }
    EXPECT_STREQ(table[3].caption, "Olive");
}

TEST(ColorVocabulary, IsTheFortyTwoNamesInOrderWithDistinctValues) {
    const auto& vocabulary = ColorVocabulary();
    const auto& expected = expectedVocabulary();
    // Stops on a difference in size, since the loop uses one index for both lists.
    ASSERT_EQ(vocabulary.size(), expected.size());
    // The set merges equal values, so it reaches 42 only if no two names share one. Were two names
    // to share a value, ColorToName could give back just one of them.
    std::set<ColorValue> values;
    for (std::size_t i = 0; i < vocabulary.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(vocabulary[i].name, expected[i].name);
        EXPECT_EQ(vocabulary[i].value, expected[i].value);
        values.insert(vocabulary[i].value);
    }
    EXPECT_EQ(values.size(), 42u);
}

TEST(NameToColor, RecognisesEveryNameInAnyAsciiCase) {
    for (const auto& entry : expectedVocabulary()) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(NameToColor(entry.name), entry.value);
        EXPECT_EQ(NameToColor(upper(entry.name)), entry.value);
        EXPECT_EQ(NameToColor(lower(entry.name)), entry.value);
    }
    EXPECT_EQ(NameToColor("CLoLiVe"), 0x00008080u);
    EXPECT_EQ(NameToColor("clred"), 0x000000FFu);
}

struct NameCase {
    std::string text;
    ColorValue value;
};

// A colour as the stored settings write it in hexadecimal: 0x00BBGGRR.
std::string hexText(ColorValue value) {
    // The text takes 11 characters: two for the prefix, eight digits and the terminating zero.
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

// GoogleTest finds this function through the namespace of its argument, so it has to stay in the
// same namespace as NameCase. Without it a failing case is shown as raw bytes.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.text) << " gives " << hexText(c.value);
}

class NameToColorGives : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameToColorGives, TheValue) {
    EXPECT_EQ(NameToColor(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

// Text that is not a name is read as a number: "$" introduces hexadecimal, "65280" is 0x0000FF00,
// and "-1" wraps to 0xFFFFFFFF. Leading blanks are accepted before a number, though not before a
// name.
INSTANTIATE_TEST_SUITE_P(
    Cases, NameToColorGives,
    ::testing::Values(NameCase{"clOlive", 0x00008080}, NameCase{"CLOLIVE", 0x00008080},
                      NameCase{"clBtnFace", 0x8000000F}, NameCase{"clInfoBk", 0x80000018},
                      NameCase{"clNone", 0x1FFFFFFF}, NameCase{"$00FF00FF", 0x00FF00FF},
                      NameCase{"65280", 0x0000FF00}, NameCase{"$8000001F", 0x8000001F},
                      NameCase{"$FFFFFFFF", 0xFFFFFFFF}, NameCase{"-1", 0xFFFFFFFF},
                      NameCase{"  255", 0x000000FF}));

class NameToColorRejects : public ::testing::TestWithParam<std::string> {};

TEST_P(NameToColorRejects, WithTheConversionErrorOfTheWholeText) {
    // The message must quote the text unchanged, blanks and line ends included; the empty text
    // gives "'' is not a valid integer value". Another type of exception is not caught here and
    // fails the test.
    const std::string& text = GetParam();
    try {
        NameToColor(text);
        FAIL() << "accepted \"" << text << '"';
    } catch (const ConvertError& error) {
        EXPECT_EQ(std::string(error.what()), "'" + text + "' is not a valid integer value");
    }
}

// Only ASCII case is ignored and the whole text must match: no trimming, no captions.
INSTANTIATE_TEST_SUITE_P(Cases, NameToColorRejects,
                         ::testing::Values("", "Olive", " clOlive", "clOlive ", "clOliv",
                                           "clOlivee", "cl", "clRed\n", "Red", "$GG"));

struct ValueCase {
    ColorValue value;
    std::string name;
};

void PrintTo(const ValueCase& c, std::ostream* os) {
    *os << hexText(c.value) << " gives " << ::testing::PrintToString(c.name);
}

class ColorToNameGives : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ColorToNameGives, TheName) {
    EXPECT_EQ(ColorToName(GetParam().value), GetParam().name);
}

// Values next to a named one mark the limits: 0x80000018 is still clInfoBk, while 0x80000019 has
// no name and comes back as "$80000019". Likewise 0x1FFFFFFE, one below clNone, gets its digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColorToNameGives,
    ::testing::Values(ValueCase{0x00008080, "clOlive"}, ValueCase{0x00000000, "clBlack"},
                      ValueCase{0x00FFFFFF, "clWhite"}, ValueCase{0x8000000F, "clBtnFace"},
                      ValueCase{0x80000018, "clInfoBk"}, ValueCase{0x1FFFFFFF, "clNone"},
                      ValueCase{0x00000001, "$00000001"}, ValueCase{0x00ABCDEF, "$00ABCDEF"},
                      ValueCase{0x80000019, "$80000019"}, ValueCase{0x800000FF, "$800000FF"},
                      ValueCase{0xFFFFFFFF, "$FFFFFFFF"}, ValueCase{0x7FFFFFFF, "$7FFFFFFF"},
                      ValueCase{0x1FFFFFFE, "$1FFFFFFE"}));

TEST(ColorToName, NameToColorGivesBackEveryValue) {
    std::vector<ColorValue> values;
    for (const auto& entry : expectedVocabulary()) {
        values.push_back(entry.value);
        // The neighbours of a named value are where a wrong match would show. The arithmetic is
        // unsigned, so one below clBlack wraps to 0xFFFFFFFF.
        values.push_back(entry.value + 1);
        values.push_back(entry.value - 1);
    }
    // For bit 4 this adds 0x00000010, 0x0000000F and 0xFFFFFFEF, so single bits, runs of low bits
    // and their complements are covered at every width.
    for (std::uint64_t bit = 0; bit < 32; ++bit) {
        const auto power = static_cast<ColorValue>(1ull << bit);
        values.insert(values.end(), {power, power - 1, ~power});
    }
    values.insert(values.end(), {0x00000000, 0xFFFFFFFF, 0x7FFFFFFF, 0x80000000, 0x1FFFFFFF,
                                 0x20000000, 0x800000FF, 0x80000100});
    // The fixed seed makes a failure repeatable with the same standard library.
    std::mt19937 generator(20240611);
    std::uniform_int_distribution<std::uint32_t> any;
    for (int i = 0; i < 200000; ++i) {
        values.push_back(any(generator));
    }
    for (const ColorValue value : values) {
        const std::string name = ColorToName(value);
        // Stops at the first mismatch; with more than 200000 values, a general fault would
        // otherwise flood the output.
        ASSERT_EQ(NameToColor(name), value) << "through \"" << name << '"';
        // A value without a name is "$" and eight digits with leading zeros kept, so 1 becomes
        // "$00000001", nine characters.
        if (name[0] == '$') {
            ASSERT_EQ(name.size(), 9u) << name;
        }
    }
}

struct NumCase {
    std::string text;
    int position;
};

void PrintTo(const NumCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.text) << " at " << c.position;
}

class ColorNumGives : public ::testing::TestWithParam<NumCase> {};

TEST_P(ColorNumGives, ThePosition) {
    EXPECT_EQ(ColorNum(GetParam().text), GetParam().position) << '"' << GetParam().text << '"';
}

// A position of 1 is ambiguous: it is the place of clMaroon and also the answer for text that is
// not exactly a list colour's name. So "clblack" gives 1 although "clBlack" gives 0, and clBtnFace
// gives 1 although it is a valid colour name.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColorNumGives,
    ::testing::Values(NumCase{"clBlack", 0}, NumCase{"clMaroon", 1}, NumCase{"clGreen", 2},
                      NumCase{"clOlive", 3}, NumCase{"clSilver", 8}, NumCase{"clRed", 9},
                      NumCase{"clAqua", 14}, NumCase{"clWhite", 15}, NumCase{"clblack", 1},
                      NumCase{"clwhite", 1}, NumCase{"CLOLIVE", 1}, NumCase{"clBtnFace", 1},
                      NumCase{"clNone", 1}, NumCase{"$00FFFFFF", 1}, NumCase{"Olive", 1},
                      NumCase{"", 1}, NumCase{"clWhite ", 1}));

TEST(ColorNum, GivesEveryListColoursPosition) {
    const auto& table = ColorNameTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(ColorNum(table[i].name), static_cast<int>(i)) << table[i].name;
    }
}

}  // namespace
}  // namespace tavrel
