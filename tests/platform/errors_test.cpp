/*
 * Checks InOutError from three sides: the text it builds from a raw number, the numbers behind the
 * InOutCode names, and that it can be caught as the base Error. The first test uses bare numbers,
 * so its table does not follow a renumbered constant; the second ties the names to those numbers.
 */
#include "platform/errors.h"

#include <gtest/gtest.h>

namespace tavrel {
namespace {

TEST(InOutErrorTest, MessagesByCode) {
    // The last three rows take the fallback, "I/O error " and the number. Code 32 is among them
    // although it has a name, kSharingViolation.
    const std::vector<std::pair<int, std::string>> cases{{2, "File not found"},
                                                         {3, "Invalid filename"},
                                                         {4, "Too many open files"},
                                                         {5, "File access denied"},
                                                         {100, "Read beyond end of file"},
                                                         {101, "Disk full"},
                                                         {106, "Invalid numeric input"},
                                                         {32, "I/O error 32"},
                                                         {123, "I/O error 123"},
                                                         {0, "I/O error 0"}};
    for (const auto& [code, message] : cases) {
        const InOutError error(code);
        // message is a std::string, so the characters are compared, not two pointers.
        EXPECT_EQ(error.what(), message) << code;
        EXPECT_EQ(error.code(), code);
    }
}

TEST(InOutErrorTest, TheNamedCodesAreTheNumbersWindowsGives) {
    // The codes travel between the programs and the prober and reach the user's message,
    // so each keeps the number the Windows calls give for it.
    EXPECT_EQ(InOutCode::kFileNotFound, 2);
    EXPECT_EQ(InOutCode::kInvalidFileName, 3);
    EXPECT_EQ(InOutCode::kTooManyOpenFiles, 4);
    EXPECT_EQ(InOutCode::kAccessDenied, 5);
    EXPECT_EQ(InOutCode::kSharingViolation, 32);
    EXPECT_EQ(InOutCode::kNotSupported, 50);
    EXPECT_EQ(InOutCode::kReadBeyondEnd, 100);
    EXPECT_EQ(InOutCode::kDiskFull, 101);
    EXPECT_EQ(InOutCode::kInvalidNumericInput, 106);
}

TEST(InOutErrorTest, IsATavrelError) {
    try {
        // Were Error not a public base, the exception would pass the handler below and fail the
        // test.
        throw InOutError(InOutCode::kAccessDenied);
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "File access denied");
    }
}

}  // namespace
}  // namespace tavrel
