/*
 * Checks decodeUtf8 on one character at the start of a text: well-formed input must give its
 * length in bytes and its code point, ill-formed or empty input must give no result.
 */
#include "cli/utf8.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavrel::cli {
namespace {

struct DecodeCase {
    std::string text;
    std::size_t length;  // 0: no character
    char32_t codePoint;
};

TEST(Utf8, DecodesTheCharacterAtTheStartAndRefusesEveryIllFormedOne) {
    // The accepted rows sit at the edges of each length: DF BF is 31 * 64 + 63 = 0x7FF, the last
    // two-byte character, and E0 A0 80 is 0x800, the first of three. The row with the zero byte
    // passes its length to the string, which would otherwise end at that byte and be empty.
    const std::vector<DecodeCase> cases = {
        {"A rest", 1, U'A'},
        {std::string("\0x", 2), 1, 0},
        {"\x7F", 1, 0x7F},
        {"\xC2\x80", 2, 0x80},
        {"\xC3\xA9t\xC3\xA9", 2, 0xE9},
        {"\xDF\xBF", 2, 0x7FF},
        {"\xE0\xA0\x80", 3, 0x800},
        {"\xED\x9F\xBF", 3, 0xD7FF},
        {"\xEE\x80\x80", 3, 0xE000},
        {"\xEF\xBF\xBD", 3, 0xFFFD},
        {"\xF0\x90\x80\x80", 4, 0x10000},
        {"\xF0\x9F\x93\x81", 4, 0x1F4C1},
        {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
        {"", 0, 0},
        {"\x80", 0, 0},              // a continuation byte first
        {"\xC3", 0, 0},              // cut short
        {"\xE2\x82", 0, 0},          // cut short
        {"\xC3(", 0, 0},             // no continuation byte
        {"\xC0\xAF", 0, 0},          // overlong
        {"\xC1\xBF", 0, 0},          // overlong
        {"\xE0\x9F\xBF", 0, 0},      // overlong
        {"\xF0\x8F\xBF\xBF", 0, 0},  // overlong
        {"\xED\xA0\x80", 0, 0},      // a surrogate
        {"\xED\xBF\xBF", 0, 0},      // a surrogate
        {"\xF4\x90\x80\x80", 0, 0},  // past U+10FFFF
        {"\xF5\x80\x80\x80", 0, 0},  // past U+10FFFF
        {"\xFF", 0, 0},
        {"\xE2\x82\xC3\xA9", 0, 0},  // the third byte starts a character
    };
    for (const DecodeCase& c : cases) {
        // Prints unreadable bytes as escapes, so a failure message stays legible.
        SCOPED_TRACE(testing::PrintToString(c.text));
        const auto decoded = decodeUtf8(c.text);
        if (c.length == 0) {
            EXPECT_FALSE(decoded.has_value());
        } else {
            // Fatal, because the next lines read through the optional.
            ASSERT_TRUE(decoded.has_value());
            EXPECT_EQ(decoded->length, c.length);
            EXPECT_EQ(decoded->codePoint, c.codePoint);
        }
    }
}

}  // namespace
}  // namespace tavrel::cli
