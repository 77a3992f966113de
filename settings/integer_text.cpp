/*
 * Reads a text from left to right in a single pass: spaces, then a sign or a hexadecimal prefix,
 * then digits to the end. The prefix picks one of two loops, each with its own range check, and
 * whatever does not fit ends in fail, which throws with the whole text quoted.
 */
#include "settings/integer_text.h"

#include <cstddef>

#include "platform/errors.h"

namespace tavrel {

namespace {

[[noreturn]] void fail(const std::string& text) {
    throw ConvertError("'" + text + "' is not a valid integer value");
}

bool isDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexDigitValue(char c) {
    if (isDecimalDigit(c)) {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

std::int32_t TextToInteger(const std::string& text) {
    std::size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ') {
        ++pos;
    }

    bool negative = false;
    bool hexadecimal = false;
    // A sign and a hexadecimal prefix exclude each other: in "-$10" the decimal loop meets "$" and
    // fails.
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        negative = text[pos] == '-';
        ++pos;
    } else if (pos < text.size() && (text[pos] == '$' || text[pos] == 'x' || text[pos] == 'X')) {
        hexadecimal = true;
        ++pos;
    } else if (pos + 1 < text.size() && text[pos] == '0' &&
               (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
        hexadecimal = true;
        pos += 2;
    }

    // Catches the empty text, spaces alone, and a bare "-", "$" or "0x", which would otherwise
    // come out as 0.
    if (pos == text.size()) {
        fail(text);  // no digits at all
    }

    // Accumulated in 64 bits and checked after every digit, so long runs of leading
    // zeros are fine and no digit string can overflow the accumulator.
    std::uint64_t magnitude = 0;
    if (hexadecimal) {
        for (; pos < text.size(); ++pos) {
            const int digit = hexDigitValue(text[pos]);
            // Must be tested before the cast below, which would turn -1 into a huge unsigned
            // number.
            if (digit < 0) {
                fail(text);
            }
            magnitude = magnitude * 16 + static_cast<std::uint64_t>(digit);
            if (magnitude > 0xFFFFFFFFu) {
                fail(text);
            }
        }
        // The bit pattern read as a signed 32-bit value: $FFFFFFFF is -1.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude));
    }

    // The negative side reaches one further: "-2147483648" is accepted, "2147483648" is not.
    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    for (; pos < text.size(); ++pos) {
        if (!isDecimalDigit(text[pos])) {
            fail(text);
        }
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(text[pos] - '0');
        if (magnitude > limit) {
            fail(text);
        }
    }
    if (negative) {
        // Negated in 64 bits, since 2147483648 does not fit a signed 32-bit integer.
        return static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude));
    }
    return static_cast<std::int32_t>(magnitude);
}

}  // namespace tavrel
