#pragma once
// The one UTF-8 decoder of the programs: what escapes stored texts for an output and what
// converts them for the registry files both read characters through it.

#include <cstddef>
#include <optional>
#include <string_view>

namespace tavrel::cli {

// One character at the start of a text: its sequence's length in bytes and its code point.
struct Utf8Character {
    std::size_t length = 0;
    char32_t codePoint = 0;
};

// The well-formed UTF-8 sequence at the start of the text; nothing when the text is empty
// or starts with none (a stray byte, a cut sequence, an overlong form, a surrogate, a point
// beyond U+10FFFF).
std::optional<Utf8Character> decodeUtf8(std::string_view text);

}  // namespace tavrel::cli
