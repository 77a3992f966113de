#include "cli/escaping.h"

#include <cstdint>
#include <cstdio>

namespace tavrel::cli {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the well-formed UTF-8 sequence at the start of the text, or 0.
std::size_t sequenceLength(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

// The code point of one well-formed sequence.
std::uint32_t codePointOf(std::string_view sequence) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(sequence[i]); };
    switch (sequence.size()) {
        case 1:
            return byte(0);
        case 2:
            return (byte(0) & 0x1Fu) << 6 | (byte(1) & 0x3Fu);
        case 3:
            return (byte(0) & 0x0Fu) << 12 | (byte(1) & 0x3Fu) << 6 | (byte(2) & 0x3Fu);
        default:
            return (byte(0) & 0x07u) << 18 | (byte(1) & 0x3Fu) << 12 | (byte(2) & 0x3Fu) << 6 |
                   (byte(3) & 0x3Fu);
    }
}

// Whether a terminal would take the character as a command or let it reorder what
// follows: the C0 and C1 controls, DEL, and the bidirectional marks, embeddings,
// overrides and isolates.
bool controlsTheTerminal(std::uint32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Calls the function with each character of the text, made valid UTF-8 first, as its
// sequence and code point.
template <typename Function>
void forEachCharacter(std::string_view text, Function function) {
    const std::string valid = validUtf8(text);
    std::string_view rest = valid;
    while (!rest.empty()) {
        const std::size_t length = sequenceLength(rest);
        const std::string_view sequence = rest.substr(0, length);
        function(sequence, codePointOf(sequence));
        rest.remove_prefix(length);
    }
}

}  // namespace

std::string validUtf8(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = sequenceLength(text);
        if (length == 0) {
            result += kReplacement;
            text.remove_prefix(1);
        } else {
            result += text.substr(0, length);
            text.remove_prefix(length);
        }
    }
    return result;
}

std::string jsonString(std::string_view text) {
    std::string result = "\"";
    forEachCharacter(text, [&](std::string_view sequence, std::uint32_t c) {
        switch (c) {
            case '"':
                result += "\\\"";
                break;
            case '\\':
                result += "\\\\";
                break;
            case '\n':
                result += "\\n";
                break;
            case '\r':
                result += "\\r";
                break;
            case '\t':
                result += "\\t";
                break;
            default:
                if (controlsTheTerminal(c)) {
                    // Still the same text to a reader of JSON, never a command to a terminal;
                    // every such character is below U+10000, so four digits hold it.
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x",
                                  static_cast<unsigned>(c & 0xFFFFU));
                    result += escape;
                } else {
                    result += sequence;
                }
        }
    });
    return result + "\"";
}

std::string prometheusLabelValue(std::string_view text) {
    std::string result;
    forEachCharacter(text, [&](std::string_view sequence, std::uint32_t c) {
        switch (c) {
            case '\\':
                result += "\\\\";
                break;
            case '"':
                result += "\\\"";
                break;
            case '\n':
                result += "\\n";
                break;
            default:
                if (controlsTheTerminal(c)) {
                    result += '?';
                } else {
                    result += sequence;
                }
        }
    });
    return result;
}

std::string printableLine(std::string_view text) {
    std::string result;
    forEachCharacter(text, [&](std::string_view sequence, std::uint32_t c) {
        if (controlsTheTerminal(c)) {
            result += '?';
        } else {
            result += sequence;
        }
    });
    return result;
}

std::string pluginText(std::string_view text) {
    std::string result;
    for (const char c : printableLine(text)) {
        if (c == '|') {
            result += "\xC2\xA6";
        } else {
            result += c;
        }
    }
    return result;
}

std::size_t displayWidth(std::string_view text) {
    std::size_t width = 0;
    for (const char c : text) {
        // Every byte but a continuation byte starts a character.
        if ((static_cast<std::uint8_t>(c) & 0xC0) != 0x80) {
            ++width;
        }
    }
    return width;
}

}  // namespace tavrel::cli
