/*
 * Turns lists of registry keys and values into the bytes of a registry file and back. Writing is a
 * single pass in which valueLine picks a form that keeps a value's data whole, and the finished
 * UTF-16 text becomes bytes at the end. Reading decodes the whole file first, cuts it into
 * numbered lines and walks them with one shared position, which a folded hex list moves past the
 * lines it takes. Both directions ask isTextType whether a value's data is in its text or its
 * bytes. Input that breaks the form ends the read with a RegFileError, and no partial result is
 * returned.
 */
#include "cli/reg_file.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "cli/utf16_text.h"
#include "platform/little_endian.h"
#include "platform/registry.h"

namespace tavrel::cli {

namespace {

constexpr std::u16string_view kVersion5 = u"Windows Registry Editor Version 5.00";
constexpr std::u16string_view kVersion4 = u"REGEDIT4";
// Checked after a comma is added, so a line at column 76 takes one more byte to reach 79, and the
// backslash makes it 80; a longer name can exceed that. Continuation lines start at 2 and gain 3
// per byte, so they fold after 25 bytes, at 77.
constexpr std::size_t kFoldColumn = 76;

std::u16string u16(std::string_view ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

std::u16string quoted(std::u16string_view text) {
    std::u16string result = u"\"";
    for (const char16_t c : text) {
        // A line break or a zero is written as the escape the reader takes for it, so that
        // a name holding one does not break its line.
        if (c == u'\n' || c == u'\r' || c == u'\0') {
            result += c == u'\n' ? u"\\n" : c == u'\r' ? u"\\r" : u"\\0";
            continue;
        }
        // The reader takes a backslash as the start of an escape and a bare quote as the end of
        // the text, so both get a backslash in front: C:\a is written as "C:\\a".
        if (c == u'\\' || c == u'"') {
            result += u'\\';
        }
        result += c;
    }
    result += u'"';
    return result;
}

std::u16string nameField(const std::string& name) {
    // Names come from the store as UTF-8; one that is not stays readable as U+FFFD.
    const auto wide = utf16FromUtf8(name);
    return name.empty() ? std::u16string(u"@") : quoted(wide ? *wide : u"\uFFFD");
}

// A string that fits "name"="text": one terminating zero and no other, no line break.
bool isPlainString(const RegFileValue& value) {
    // Text that fails here is not lost, as valueLine writes it in hex, which keeps missing or
    // extra zeros. An "a" without its zero would come back from a quoted line with one added.
    if (value.asHex || value.type != RegistryType::kString || value.text.empty() ||
        value.text.back() != u'\0') {
        return false;
    }
    const std::u16string_view body(value.text.data(), value.text.size() - 1);
    // The length 3 is given because the set starts with a zero, at which a plain literal would
    // end, leaving nothing to search for.
    return body.find_first_of(std::u16string_view(u"\0\r\n", 3)) == std::u16string_view::npos;
}

std::vector<std::uint8_t> littleEndianBytes(std::u16string_view text) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() * 2);
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return bytes;
}

// The line comes in with the name and type already on it, because their width counts toward the
// first fold. No bytes give an empty list, which the reader accepts.
std::u16string hexField(std::u16string line, const std::vector<std::uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::size_t column = line.size();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        line += static_cast<char16_t>(kDigits[bytes[i] >> 4]);
        line += static_cast<char16_t>(kDigits[bytes[i] & 0xF]);
        column += 2;
        if (i + 1 < bytes.size()) {
            line += u',';
            ++column;
            if (column > kFoldColumn) {
                line += u"\\\r\n  ";
                column = 2;
            }
        }
    }
    return line;
}

// The order of the tests matters: removal comes first, whatever data the value holds, then the two
// readable forms, and hex takes what they cannot hold unchanged.
std::u16string valueLine(const RegFileValue& value) {
    std::u16string line = nameField(value.name) + u"=";
    if (value.remove) {
        return line + u"-";
    }
    if (isPlainString(value)) {
        return line + quoted(std::u16string_view(value.text.data(), value.text.size() - 1));
    }
    // A number that is not 4 bytes long goes on to the hex form, since dword: holds exactly 32
    // bits and would change its length.
    if (value.type == RegistryType::kNumber && value.bytes.size() == 4) {
        char digits[9];
        const std::uint32_t number = littleEndian32Of(value.bytes);
        std::snprintf(digits, sizeof digits, "%08x", number);
        return line + u"dword:" + u16(digits);
    }
    if (value.type == RegistryType::kBinary) {
        line += u"hex:";
    } else {
        char type[16];
        std::snprintf(type, sizeof type, "hex(%x):", value.type);
        line += u16(type);
    }
    const std::vector<std::uint8_t> bytes =
        isTextType(value.type) ? littleEndianBytes(value.text) : value.bytes;
    return hexField(line, bytes);
}

// ---- reading ----

struct Line {
    std::u16string text;
    int number = 0;
};

std::u16string decodeFile(const std::string& bytes, bool& unicode) {
    unicode = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
              static_cast<unsigned char>(bytes[1]) == 0xFE;
    if (unicode) {
        std::u16string text;
        text.reserve(bytes.size() / 2);
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
            text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          (static_cast<unsigned char>(bytes[i + 1]) << 8));
        }
        if (bytes.size() % 2 != 0) {
            // The stray byte stands on the line after the last line break before it.
            const auto breaks = std::count(text.begin(), text.end(), u'\n');
            throw RegFileError(static_cast<int>(breaks) + 1,
                               "the file ends in the middle of a UTF-16 character");
        }
        return text;
    }
    std::string_view body(bytes);
    if (body.substr(0, 3) == "\xEF\xBB\xBF") {
        body.remove_prefix(3);
    }
    // UTF-8 is tried first because accented Windows-1252 text is rarely well-formed UTF-8: a lone
    // byte E9 between ASCII letters is refused here and becomes é below.
    if (auto text = utf16FromUtf8(body)) {
        return *text;
    }
    return utf16FromWindows1252(body);
}

std::vector<Line> splitLines(const std::u16string& text) {
    std::vector<Line> lines;
    std::size_t start = 0;
    int number = 1;
    // The <= lets the text after the last line break count as a line even when it is empty: "a\n"
    // gives "a" and "", and an empty file gives one empty line. The last pass sets start to size +
    // 1, which ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos) {
            end = text.size();
        }
        std::u16string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == u'\r') {
            line.pop_back();
        }
        lines.push_back({std::move(line), number++});
        start = end + 1;
    }
    return lines;
}

bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

std::u16string_view trimmed(std::u16string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Names and paths are kept as UTF-8, which has no form for half a surrogate pair, so such text
// stops the read. Value text stays UTF-16 and is not put through this check.
std::string utf8Of(std::u16string_view text, int line, const char* what) {
    auto narrow = utf8FromUtf16(text);
    if (!narrow) {
        throw RegFileError(line, std::string(what) + " holds an unpaired UTF-16 surrogate");
    }
    return *narrow;
}

// A quoted text at the start of rest, escapes resolved; rest is left after its closing
// quote.
std::u16string readQuoted(std::u16string_view& rest, int line, const char* what) {
    std::u16string text;
    std::size_t i = 1;
    for (; i < rest.size(); ++i) {
        const char16_t c = rest[i];
        if (c == u'"') {
            rest.remove_prefix(i + 1);
            return text;
        }
        if (c != u'\\') {
            text += c;
            continue;
        }
        if (++i >= rest.size()) {
            break;
        }
        switch (rest[i]) {
            case u'\\':
            case u'"':
                text += rest[i];
                break;
            // Escapes that other registry tools write for characters that would break a
            // line.
            case u'n':
                text += u'\n';
                break;
            case u'r':
                text += u'\r';
                break;
            case u'0':
                text += u'\0';
                break;
            default:
                throw RegFileError(line, std::string("unknown escape \\") +
                                             utf8Of(rest.substr(i, 1), line, what) + " in " + what);
        }
    }
    throw RegFileError(line, std::string(what) + " has no closing quote");
}

int hexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    return -1;
}

// Up to eight hex digits making the whole text; nothing otherwise.
std::optional<std::uint32_t> hexNumber(std::u16string_view text) {
    // More than eight digits would push the first ones out of the 32 bits unnoticed. For "1f" the
    // loop gives 1, then 1 * 16 + 15 = 31.
    if (text.empty() || text.size() > 8) {
        return std::nullopt;
    }
    std::uint32_t number = 0;
    for (const char16_t c : text) {
        const int digit = hexDigit(c);
        if (digit < 0) {
            return std::nullopt;
        }
        number = (number << 4) | static_cast<std::uint32_t>(digit);
    }
    return number;
}

class Reader {
public:
    // decodeFile sets m_unicode while m_lines is being initialized, so m_unicode must stay
    // declared before m_lines. The other way round, its own initializer would run afterwards and
    // reset it to false.
    explicit Reader(const std::string& bytes) : m_lines(splitLines(decodeFile(bytes, m_unicode))) {}

    std::vector<RegFileKey> read() {
        std::vector<RegFileKey> keys;
        const std::u16string_view first = m_lines.empty() ? u"" : trimmed(m_lines[0].text);
        if (first != kVersion5 && first != kVersion4) {
            throw RegFileError(1,
                               "not a registry file: the first line must be \"Windows "
                               "Registry Editor Version 5.00\" or \"REGEDIT4\"");
        }
        m_version4 = first == kVersion4;
        for (m_next = 1; m_next < m_lines.size();) {
            // The position moves on before the line is handled, so that readHexValue finds the
            // first continuation line at m_next. m_lines does not change after construction, so
            // this reference and the views into it stay valid.
            const Line& line = m_lines[m_next++];
            const std::u16string_view text = trimmed(line.text);
            if (text.empty() || text.front() == u';') {
                continue;
            }
            if (text.front() == u'[') {
                // A key that appears twice gives two entries in file order; nothing is merged
                // here. Values go to the latest entry.
                keys.push_back(readKey(text, line.number));
            } else if (text.front() == u'"' || text.front() == u'@') {
                if (keys.empty()) {
                    throw RegFileError(line.number, "a value before the first [key] line");
                }
                if (keys.back().remove) {
                    throw RegFileError(line.number, "a value under a key that is removed");
                }
                keys.back().values.push_back(readValue(text, line.number));
            } else {
                throw RegFileError(line.number, "neither a [key], a value nor a comment");
            }
        }
        return keys;
    }

private:
    RegFileKey readKey(std::u16string_view text, int line) {
        // A lone [ fails this test, so past it the text has at least two characters and the substr
        // below cannot run short. The last bracket closes the path, so a ] inside it is kept.
        if (text.back() != u']') {
            throw RegFileError(line, "a [key] line without its closing bracket");
        }
        RegFileKey key;
        key.line = line;
        std::u16string_view path = text.substr(1, text.size() - 2);
        if (!path.empty() && path.front() == u'-') {
            key.remove = true;
            path.remove_prefix(1);
        }
        if (path.empty()) {
            throw RegFileError(line, "a [key] line without a key");
        }
        key.path = utf8Of(path, line, "the key");
        return key;
    }

    RegFileValue readValue(std::u16string_view rest, int line) {
        RegFileValue value;
        value.line = line;
        if (rest.front() == u'@') {
            rest.remove_prefix(1);
        } else {
            value.name = utf8Of(readQuoted(rest, line, "the value name"), line, "the value name");
        }
        rest = trimmed(rest);
        if (rest.empty() || rest.front() != u'=') {
            throw RegFileError(line, "no '=' after the value name");
        }
        rest = trimmed(rest.substr(1));
        const std::string what = "the value of '" + value.name + "'";
        if (rest == u"-") {
            value.remove = true;
        } else if (!rest.empty() && rest.front() == u'"') {
            value.type = RegistryType::kString;
            value.text = readQuoted(rest, line, what.c_str());
            // The quoted form leaves the terminating zero out, while the text field holds it;
            // isPlainString looks for it when the value is written again.
            value.text += u'\0';
            if (!trimmed(rest).empty()) {
                throw RegFileError(line, "something after the closing quote of " + what);
            }
        } else if (rest.substr(0, 6) == u"dword:") {
            const auto number = hexNumber(rest.substr(6));
            if (!number) {
                throw RegFileError(line, what + " is not a dword of one to eight hex digits");
            }
            value.type = RegistryType::kNumber;
            value.bytes = littleEndian32Bytes(*number);
        } else if (rest.substr(0, 3) == u"hex") {
            readHexValue(rest.substr(3), value, line, what);
        } else {
            throw RegFileError(line, what + " is neither a \"string\", dword:, hex: nor -");
        }
        return value;
    }

    void readHexValue(std::u16string_view rest, RegFileValue& value, int line,
                      const std::string& what) {
        value.type = RegistryType::kBinary;
        if (!rest.empty() && rest.front() == u'(') {
            const std::size_t close = rest.find(u')');
            // For "(7):" close is 2, so the digits are the one character at 1. Empty brackets give
            // no digits and are refused like a missing closing bracket.
            const auto type =
                close == rest.npos ? std::nullopt : hexNumber(rest.substr(1, close - 1));
            if (!type) {
                throw RegFileError(line, what + " has no type of hex digits in hex(...)");
            }
            value.type = *type;
            rest.remove_prefix(close + 1);
        }
        if (rest.empty() || rest.front() != u':') {
            throw RegFileError(line, what + " has no ':' after hex");
        }
        rest.remove_prefix(1);
        // The list goes on on the next line after a line that ends in a backslash.
        std::u16string list(trimmed(rest));
        int lastLine = line;
        // Lines are trimmed as they are joined, so the indent of a folded line does not reach the
        // bytes. After "01,\" and an empty line the list is "01," and is refused below.
        while (!list.empty() && list.back() == u'\\') {
            list.pop_back();
            if (m_next >= m_lines.size()) {
                throw RegFileError(lastLine, what + " goes on past the end of the file");
            }
            const Line& more = m_lines[m_next++];
            lastLine = more.number;
            list += trimmed(more.text);
        }
        std::vector<std::uint8_t> bytes;
        std::size_t start = 0;
        while (start < list.size()) {
            std::size_t end = list.find(u',', start);
            if (end == list.npos) {
                end = list.size();
            }
            const std::u16string_view field =
                trimmed(std::u16string_view(list).substr(start, end - start));
            // The length is checked first, since hexNumber takes up to eight digits and the cast
            // below would cut them down to one byte. A single digit will do, f being 15; an empty
            // field, as in 01,,02, is refused.
            const auto byte = field.size() <= 2 ? hexNumber(field) : std::nullopt;
            if (!byte) {
                throw RegFileError(lastLine,
                                   what + " has a byte that is not one or two hex digits");
            }
            bytes.push_back(static_cast<std::uint8_t>(*byte));
            start = end + 1;
            // With a comma at the very end, start now equals the list's size, and the loop would
            // stop as if the list were complete. Without a comma, end is already the size and this
            // test does not match.
            if (end + 1 == list.size()) {
                throw RegFileError(lastLine, what + " ends with a comma");
            }
        }
        if (!isTextType(value.type)) {
            value.bytes = std::move(bytes);
            return;
        }
        if (m_version4) {
            // The older form keeps text in the file's one-byte code page.
            const std::string narrow(bytes.begin(), bytes.end());
            value.text = m_unicode ? u16(narrow) : decodeNarrow(narrow);
            return;
        }
        if (bytes.size() % 2 != 0) {
            throw RegFileError(lastLine, what + " has an odd number of bytes for UTF-16 text");
        }
        // The low byte comes first, so 41,00 is one "A". Terminating zeros stay as listed, with
        // none added or dropped.
        for (std::size_t i = 0; i < bytes.size(); i += 2) {
            value.text += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        }
    }

    static std::u16string decodeNarrow(const std::string& narrow) {
        if (auto text = utf16FromUtf8(narrow)) {
            return *text;
        }
        return utf16FromWindows1252(narrow);
    }

    bool m_unicode = false;
    bool m_version4 = false;
    std::vector<Line> m_lines;
    // Index of the next line to take, shared by read and readHexValue.
    std::size_t m_next = 0;
};

}  // namespace

RegFileError::RegFileError(int line, const std::string& message)
    : Error(line > 0 ? "line " + std::to_string(line) + ": " + message : message), m_line(line) {}

bool isTextType(std::uint32_t type) {
    return type == RegistryType::kString || type == RegistryType::kExpandString ||
           type == RegistryType::kMultiString;
}

std::string writeRegFile(const std::vector<RegFileKey>& keys) {
    std::u16string text = std::u16string(kVersion5) + u"\r\n\r\n";
    for (const RegFileKey& key : keys) {
        // Paths are written without escapes, since readKey takes what is between the brackets as
        // it stands. A path that is not UTF-8 is replaced as a whole by one U+FFFD.
        const auto path = utf16FromUtf8(key.path);
        text +=
            u"[" + std::u16string(key.remove ? u"-" : u"") + (path ? *path : u"\uFFFD") + u"]\r\n";
        for (const RegFileValue& value : key.values) {
            text += valueLine(value) + u"\r\n";
        }
        text += u"\r\n";
    }
    // This mark is what makes decodeFile read the file as UTF-16, and the units follow low byte
    // first to match it.
    std::string bytes = "\xFF\xFE";
    bytes.reserve(2 + text.size() * 2);
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

std::vector<RegFileKey> readRegFile(const std::string& bytes) {
    return Reader(bytes).read();
}

}  // namespace tavrel::cli
