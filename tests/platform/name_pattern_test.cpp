#include "platform/name_pattern.h"

#include <string>

#include <gtest/gtest.h>

namespace tavrel {
namespace {

TEST(NamePatternTest, TrailingDotsAndSpacesOfTheLastElement) {
    const std::pair<const char*, const char*> cases[] = {
        {"pstudent.dbf", "pstudent.dbf"},
        {"pstudent.dbf ", "pstudent.dbf"},
        {"pstudent.dbf. . ", "pstudent.dbf"},
        {"*. ", "*"},
        {"* .", "*"},
        {" lead", " lead"},
        {"in side.x", "in side.x"},
        {" . ", ""},
        {"...", ""},
        {".", "."},
        {"..", ".."},
        {"", ""},
    };
    for (const auto& [element, expected] : cases) {
        EXPECT_EQ(withoutTrailingDotsAndSpaces(element), expected) << '"' << element << '"';
    }
}

TEST(NamePatternTest, WildcardCharacters) {
    for (const char* text : {"*", "a?", "<", "a>", "\"", "x.*"}) {
        EXPECT_TRUE(hasWildcards(text)) << text;
    }
    for (const char* text : {"", "pstudent.dbf", "a b.c", "[x]", "a|b"}) {
        EXPECT_FALSE(hasWildcards(text)) << text;
    }
}

// The conversion FindFirstFile applies before the file system sees the name.
TEST(NamePatternTest, FindFirstExpressionOfALastElement) {
    struct Case {
        const char* element;
        bool verbatim;
        const char* expression;
    };
    const Case cases[] = {
        {"pstudent.dbf", false, "pstudent.dbf"},
        {"pstudent.dbf ", false, "pstudent.dbf"},
        {"*", false, "*"},
        {"*.*", false, "<\"*"},
        {"*.dbf", false, "<.dbf"},
        {"p*.d?f", false, "p<.d>f"},
        {"data?.bin", false, "data>.bin"},
        {"a.*", false, "a\"*"},
        {"a.?", false, "a\">"},
        {"*.", false, "<"},
        {"a*.", false, "a<"},
        {"* .", false, "<"},
        {"*. ", false, "*"},
        {"*..", false, "<"},
        {"*..*", false, "<.\"*"},
        {"???.", false, ">>>"},
        {"???.???", false, ">>>\">>>"},
        {"a*b*", false, "a*b*"},
        {"<>\"", false, "<>\""},
        // A \\?\ path: nothing is dropped, so the dot stays a dot.
        {"*.", true, "<."},
        {"x. ", true, "x. "},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(findFirstExpression(c.element, c.verbatim), c.expression)
            << '"' << c.element << '"' << (c.verbatim ? " verbatim" : "");
    }
}

// The file system's algorithm on expressions as they reach it.
TEST(NamePatternTest, NameInExpression) {
    struct Case {
        const char* expression;
        const char* name;
        bool in;
    };
    const Case cases[] = {
        {"", "", true},
        {"", "a", false},
        {"*", "", false},
        {"*", "anything", true},
        {"*.*", "nodot", true},  // taken whole, before any character is compared
        {"abc", "ABC", true},
        {"ABC", "abd", false},
        {"a?c", "a.c", true},  // "?" as the file system has it takes a dot too
        {"a?c", "ac", false},
        {"*a*a", "banana", true},
        {"*a*b", "banana", false},
        // DOS_STAR: any run that does not take the last dot.
        {"<", "abc", true},
        {"<", "a.b", false},
        {"<", ".a", false},
        {"<.b", "a.b", true},
        {"<.c", "a.b.c", true},
        {"<b", "a.b", false},
        {"<\"*", "a.b.c", true},
        {"<\"*", "abc", true},
        // DOS_QM: one character but a dot; nothing at a dot or at the end.
        {">", "a", true},
        {">", ".", false},
        {">>>", "ab", true},
        {">>>", "abcd", false},
        {">.b", ".b", true},
        {"a>c", "ac", false},
        {"a>c", "a.c", false},
        {"a>.b", "a.b", true},
        {">>>\">>>", "ab.cd", true},
        {">>>\">>>", "ab.cdef", false},
        // DOS_DOT: a dot, or nothing at the end; a quote itself where no dot stands.
        {"a\"", "a", true},
        {"a\"", "a.", true},
        {"a\"b", "a.b", true},
        {"a\"b", "ab", false},
        {"a\"b", "a\"b", true},
        {"a\"*", "a", true},
        {"a\"*", "ab", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isNameInExpression(c.expression, c.name), c.in)
            << '"' << c.expression << "\" ~ \"" << c.name << '"';
    }
}

// A directory's own entries have no extension: DOS_STAR may take their dots.
TEST(NamePatternTest, DotEntryInExpression) {
    struct Case {
        const char* expression;
        const char* dotEntry;
        bool in;
    };
    const Case cases[] = {
        {"*", ".", true},        {"*", "..", true},   {"<", ".", true},    {"<", "..", true},
        {"<\"*", ".", true},     {"\"*", ".", true},  {"\"*", "..", true}, {"<\">", ".", true},
        {">>>\">>>", ".", true}, {">", ".", false},   {">>", "..", false}, {"<.dbf", ".", false},
        {"a<", ".", false},      {">.a", ".", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isDotEntryInExpression(c.expression, c.dotEntry), c.in)
            << '"' << c.expression << "\" ~ \"" << c.dotEntry << '"';
    }
    // As names, the same entries have an extension that DOS_STAR leaves alone.
    EXPECT_FALSE(isNameInExpression("<", "."));
}

// Patterns as they are stored, through the conversion and the algorithm.
TEST(NamePatternTest, FindFirstMatchesAsWindowsDoes) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"*", "anything", true},
        {"*", "", false},
        {"?", "", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"*.dbf", "x.dbf", true},
        {"*.dbf", "x.dbfx", false},
        {"*.dbf", ".dbf", true},
        {"p*t*.dbf", "pstudent.dbf", true},
        {"abc", "abc", true},
        {"abc", "ABC", true},
        {"*a*a", "banana", true},
        {"*a*b", "banana", false},
        {"**", "x", true},
        {"?*?", "ab", true},
        {"?*?", "a", true},  // the trailing "?" matches nothing at the end
        {"*.*", "pstudent", true},
        {"p*.*", "pstudent", true},
        {"pstudent.*", "pstudent", true},
        {"*.*", "x.dbf", true},
        {"*.dbf", "x", false},
        {"x.d*", "x", false},
        {"P?TUDENT.D*", "pstudent.dbf", true},
        {"X?DBF", "x.dbf", false},  // "?" takes no dot
        {"*.", "a", true},
        {"*.", "a.a", false},
        {"a*.", "ab", true},
        {"a*.", "ab.c", false},
        {"*..*", "a..b", true},
        {"*..*", "a.a", false},
        {"*..*", "aa", false},
        {"???.", "aaa", true},
        {"???.", "aaaa", false},
        {"??.", "a", true},
        {"??.", "aaa", false},
        {"*. ", "a.a", true},
        {"* .", "a.a", false},
        {"*a ", "ba", true},
        {"pstudent.dbf ", "pstudent.dbf", true},
        {"pstudent.dbf ", "pstudent.dbf ", false},
        {"*.?", "a.bc", false},
        {"*.?", "a.b", true},
        {"*.?", "ab", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(findFirstMatches(c.pattern, c.name), c.match)
            << '"' << c.pattern << "\" ~ \"" << c.name << '"';
    }
}

}  // namespace
}  // namespace tavrel
