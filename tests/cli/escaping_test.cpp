#include "cli/escaping.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavrel::cli {
namespace {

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
    const std::string text = "C:\\a \"b\" |c\nd\x1b[2J\xFF";
    EXPECT_EQ(jsonString(text), "\"C:\\\\a \\\"b\\\" |c\\nd\\u001b[2J\xEF\xBF\xBD\"");
    EXPECT_EQ(prometheusLabelValue(text), "C:\\\\a \\\"b\\\" |c\\nd\x1b[2J\xEF\xBF\xBD");
    EXPECT_EQ(printableLine(text), "C:\\a \"b\" |c?d?[2J\xEF\xBF\xBD");
    EXPECT_EQ(pluginText(text),
              "C:\\a \"b\" \xC2\xA6"
              "c?d?[2J\xEF\xBF\xBD");
    EXPECT_EQ(displayWidth("\xC3\xA9t\xC3\xA9 \xF0\x9F\x93\x81"), 5u);
}

}  // namespace
}  // namespace tavrel::cli
