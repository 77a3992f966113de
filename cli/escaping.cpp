#include "cli/escaping.h"

#include <cstdint>
#include <cstdio>

#include "cli/utf8.h"

namespace tavrel::cli {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Whether a terminal would take the character as a command or let it reorder what
// follows: the C0 and C1 controls, DEL, and the bidirectional marks, embeddings,
// overrides and isolates.
bool controlsTheTerminal(char32_t c) {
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
        const Utf8Character character = *decodeUtf8(rest);
        function(rest.substr(0, character.length), character.codePoint);
        rest.remove_prefix(character.length);
    }
}

}  // namespace

std::string validUtf8(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    while (!text.empty()) {
        const auto character = decodeUtf8(text);
        if (!character) {
            result += kReplacement;
            text.remove_prefix(1);
        } else {
            result += text.substr(0, character->length);
            text.remove_prefix(character->length);
        }
    }
    return result;
}

std::string jsonString(std::string_view text) {
    std::string result = "\"";
    forEachCharacter(text, [&](std::string_view sequence, char32_t c) {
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
    forEachCharacter(text, [&](std::string_view sequence, char32_t c) {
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
    forEachCharacter(text, [&](std::string_view sequence, char32_t c) {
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
