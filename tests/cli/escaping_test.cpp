/*
 * Checks how text of unknown content is made fit for each output: JSON, Prometheus labels, single
 * terminal lines and plugin output. Bytes that are not UTF-8 become the replacement character in
 * all four, and each form then deals in its own way with control characters and its own
 * delimiters.
 */
#include "cli/escaping.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavrel::cli {
namespace {

// Each byte that belongs to no valid sequence is replaced on its own, so the overlong C0 AF gives
// two replacements and the cut-off E2 82 also gives two.
TEST(Escaping, InvalidUtf8BecomesTheReplacementCharacter) {
    const std::string r = "\xEF\xBF\xBD";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain \\\\FS\\SYS", "plain \\\\FS\\SYS"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
        {"\xF0\x9F\x93\x81", "\xF0\x9F\x93\x81"},  // four bytes
        {"a\xFF"
         "b",
         "a" + r + "b"},
        {"\xC3", r},                          // cut short
        {"\xC0\xAF", r + r},                  // overlong
        {"\xED\xA0\x80", r + r + r},          // a surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},  // past U+10FFFF
        {"\xE2\x82", r + r},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(validUtf8(input), expected) << input;
    }
}

TEST(Escaping, EachOutputGetsItsOwnForm) {
    // One text with everything that needs care. Only pluginText changes the bar, since a bar
    // starts the performance data there, and the line feed stays readable as \n only in JSON and
    // label values.
    const std::string text = "C:\\a \"b\" |c\nd\x1b[2J\xFF";
    EXPECT_EQ(jsonString(text), "\"C:\\\\a \\\"b\\\" |c\\nd\\u001b[2J\xEF\xBF\xBD\"");
    EXPECT_EQ(prometheusLabelValue(text), "C:\\\\a \\\"b\\\" |c\\nd?[2J\xEF\xBF\xBD");
    EXPECT_EQ(printableLine(text), "C:\\a \"b\" |c?d?[2J\xEF\xBF\xBD");
    EXPECT_EQ(pluginText(text),
              "C:\\a \"b\" \xC2\xA6"
              "c?d?[2J\xEF\xBF\xBD");
    // Characters are counted, not bytes: these ten bytes are five characters.
    EXPECT_EQ(displayWidth("\xC3\xA9t\xC3\xA9 \xF0\x9F\x93\x81"), 5u);
}

struct TerminalControl {
    const char* name;
    std::string text;     // the character as UTF-8
    std::string escaped;  // as JSON writes it
};

// JSON keeps such a character as an escape, so a reader gets it back; the other forms lose it to a
// question mark.
TEST(Escaping, NoControlOrReorderingCharacterPassesRaw) {
    const std::vector<TerminalControl> cases = {
        {"escape", "\x1b", "\\u001b"},
        {"bell", "\x07", "\\u0007"},
        {"delete", "\x7f", "\\u007f"},
        {"C1 control sequence introducer", "\xC2\x9B", "\\u009b"},
        {"C1 operating system command", "\xC2\x9D", "\\u009d"},
        {"C1 next line", "\xC2\x85", "\\u0085"},
        {"right-to-left override", "\xE2\x80\xAE", "\\u202e"},
        {"left-to-right embedding", "\xE2\x80\xAA", "\\u202a"},
        {"right-to-left isolate", "\xE2\x81\xA7", "\\u2067"},
        {"pop directional isolate", "\xE2\x81\xA9", "\\u2069"},
        {"right-to-left mark", "\xE2\x80\x8F", "\\u200f"},
        {"Arabic letter mark", "\xD8\x9C", "\\u061c"},
    };
    for (const TerminalControl& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = "a" + c.text + "b";
        EXPECT_EQ(printableLine(text), "a?b");
        EXPECT_EQ(pluginText(text), "a?b");
        EXPECT_EQ(prometheusLabelValue(text), "a?b");
        EXPECT_EQ(jsonString(text), "\"a" + c.escaped + "b\"");
    }
    // Letters around them stay as they are: an accented letter, a Hebrew letter, an
    // ordinary non-breaking space.
    for (const std::string letter : {"\xC3\xA9", "\xD7\x90", "\xC2\xA0"}) {
        // The non-breaking space C2 A0 comes directly after the C1 controls, which end at C2 9F,
        // so it catches a range that reaches one too far.
        EXPECT_EQ(printableLine(letter), letter);
        EXPECT_EQ(jsonString(letter), "\"" + letter + "\"");
    }
}

}  // namespace
}  // namespace tavrel::cli
