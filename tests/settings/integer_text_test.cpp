/*
 * Pins down which texts TextToInteger takes as a signed 32-bit integer and what it raises for the
 * rest. One parameterized suite compares returned values; the other expects a ConvertError whose
 * message quotes the whole input. Between them the tables fix the edges: leading spaces are
 * skipped but trailing ones are refused, a sign goes with decimal digits and not with hexadecimal,
 * and hexadecimal may fill all 32 bits while decimal has to stay within the signed range.
 */
#include "settings/integer_text.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "platform/errors.h"

namespace tavrel {
namespace {

struct Accepted {
    std::string text;
    std::int32_t value;
};

// GoogleTest finds this overload through the argument's namespace, so it has to stay beside the
// type.
void PrintTo(const Accepted& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.text) << " gives " << c.value;
}

class TextToIntegerAccepts : public ::testing::TestWithParam<Accepted> {};

TEST_P(TextToIntegerAccepts, GivesTheValue) {
    EXPECT_EQ(TextToInteger(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

// Hexadecimal digits give a bit pattern: $FFFFFFFF has all 32 bits set and reads as -1. The lowest
// value is spelled -2147483647 - 1 because 2147483648 does not fit a 32-bit int.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextToIntegerAccepts,
    ::testing::Values(Accepted{"0", 0}, Accepted{"2", 2}, Accepted{"   2", 2}, Accepted{"007", 7},
                      Accepted{"+5", 5}, Accepted{"-5", -5}, Accepted{"-0", 0},
                      Accepted{"  -12", -12}, Accepted{"0x1F", 31}, Accepted{"0X1f", 31},
                      Accepted{"$1f", 31}, Accepted{"$1F", 31}, Accepted{"x1F", 31},
                      Accepted{"X1F", 31}, Accepted{"$0", 0}, Accepted{"$00FF00FF", 0x00FF00FF},
                      Accepted{"$FFFFFFFF", -1}, Accepted{"$ffffffff", -1},
                      Accepted{"$80000000", -2147483647 - 1}, Accepted{"$7FFFFFFF", 2147483647},
                      Accepted{"$000000000001", 1},  // leading zeros are not significant
                      Accepted{"65280", 65280}, Accepted{"2147483647", 2147483647},
                      Accepted{"-2147483648", -2147483647 - 1}, Accepted{"+2147483647", 2147483647},
                      Accepted{"00000000000000000002147483647", 2147483647},
                      Accepted{"-00000000002147483648", -2147483647 - 1}));

class TextToIntegerRejects : public ::testing::TestWithParam<std::string> {};

TEST_P(TextToIntegerRejects, RaisesTheConversionErrorWithTheWholeText) {
    const std::string& text = GetParam();
    try {
        TextToInteger(text);
        // Reached when nothing was thrown; without it an accepted text would pass the test.
        FAIL() << "accepted \"" << text << '"';
    } catch (const ConvertError& error) {
        EXPECT_EQ(std::string(error.what()), "'" + text + "' is not a valid integer value");
    }
}

// $100000000 needs a 33rd bit, and 2147483648 is one past the largest value.
INSTANTIATE_TEST_SUITE_P(Cases, TextToIntegerRejects,
                         ::testing::Values("", " ", "   ", "2 ", " 2 ", "\t2", "2\t", "-$1F",
                                           "+$1F", "-0x1F", "-", "+", "- 5", "--5", "+-5", "$", "x",
                                           "0x", "0X", "$ 1", "$1G", "0x1G", "2147483648",
                                           "-2147483649", "+2147483648", "99999999999999999999",
                                           "$100000000", "$FFFFFFFFF", "1.0", "1,000", "1e3", "abc",
                                           "Olive", "clOlive", "0b101", "$-1", "12abc"));

}  // namespace
}  // namespace tavrel
