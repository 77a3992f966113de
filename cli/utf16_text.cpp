/*
 * Converts text between UTF-8 and UTF-16, and from Windows-1252 to UTF-16. The first two are
 * strict: at the first malformed sequence or unpaired surrogate they return nothing, not the part
 * converted so far. UTF-8 input is checked by decodeUtf8, UTF-16 input by the surrogate tests
 * here. The Windows-1252 conversion has a unit for each byte and no failure result.
 */
#include "cli/utf16_text.h"

#include <array>
#include <cstdint>

#include "cli/utf8.h"

namespace tavrel::cli {

std::optional<std::u16string> utf16FromUtf8(std::string_view text) {
    std::u16string result;
    // Enough for any input: sequences of one to three bytes give one unit, those of four give two.
    result.reserve(text.size());
    while (!text.empty()) {
        const auto character = decodeUtf8(text);
        if (!character) {
            return std::nullopt;
        }
        char32_t point = character->codePoint;
        if (point >= 0x10000) {
            point -= 0x10000;
            // For U+1F600 the remainder is 0xF600: its upper ten bits, 0x3D, give 0xD83D and its
            // lower ten, 0x200, give 0xDE00.
            result += static_cast<char16_t>(0xD800 + (point >> 10));
            result += static_cast<char16_t>(0xDC00 + (point & 0x3FF));
        } else {
            result += static_cast<char16_t>(point);
        }
        text.remove_prefix(character->length);
    }
    return result;
}

std::optional<std::string> utf8FromUtf16(std::u16string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t point = text[i];
        if (point >= 0xD800 && point <= 0xDBFF) {
            // The length is tested first, so a high surrogate at the end of the text is refused
            // without reading past it.
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) {
                return std::nullopt;
            }
            // The inverse of the split above: 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 =
            // U+1F600. The extra step of i skips the second half.
            point = 0x10000 + ((point - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (point >= 0xDC00 && point <= 0xDFFF) {
            return std::nullopt;
        }
        if (point < 0x80) {
            result += static_cast<char>(point);
        } else if (point < 0x800) {
            result += static_cast<char>(0xC0 | (point >> 6));
            result += static_cast<char>(0x80 | (point & 0x3F));
        } else if (point < 0x10000) {
            // U+20AC becomes 0xE2 0x82 0xAC.
            result += static_cast<char>(0xE0 | (point >> 12));
            result += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            result += static_cast<char>(0x80 | (point & 0x3F));
        } else {
            result += static_cast<char>(0xF0 | (point >> 18));
            result += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
            result += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            result += static_cast<char>(0x80 | (point & 0x3F));
        }
    }
    return result;
}

std::u16string utf16FromWindows1252(std::string_view bytes) {
    // 0x80 to 0x9F differ from Latin-1; the five unassigned ones are kept as C1 controls.
    static constexpr std::array<char16_t, 32> kHigh = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::u16string result;
    result.reserve(bytes.size());
    for (const char c : bytes) {
        // Where char is signed, bytes from 0x80 up would be negative and miss the table's range.
        const auto byte = static_cast<unsigned char>(c);
        result += byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : static_cast<char16_t>(byte);
    }
    return result;
}

}  // namespace tavrel::cli
