#pragma once
// The find-first lookups that every file-system backend must answer alike, as Windows
// answers them: FindFirstFile drops the trailing dots and spaces of the name, turns "*",
// "?" and "." into the DOS wildcards, and the file system tests each name against that
// expression without regard to ASCII case. Of several matches the first in the order an
// NTFS directory lists them is the one found: "." and ".." first (listed in every
// directory but a volume's root, their dots taken as no extension's), then the names
// compared after ASCII upper-casing.

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "tests/fixtures/found_entry.h"
#include "tests/fixtures/temp_dir.h"

namespace tavrel::testing {

struct FindFirstCase {
    const char* label;                 // also the name of the case's own directory
    std::vector<const char*> entries;  // made in this order; a trailing "/" makes a directory
    const char* pattern;               // the last component, looked up in that directory
    const char* found;                 // the entry found, or nullptr for none
    bool foundIsDirectory = false;
    // Where Wine's FindFirstFile finds another entry than Windows does: the one it finds.
    bool wineFindsOtherwise = false;
    const char* foundOnWine = nullptr;
};

inline const std::vector<FindFirstCase>& findFirstCases() {
    static const std::vector<FindFirstCase> cases = {
        {"star-dot-star-without-extension", {"pstudent"}, "p*.*", "pstudent"},
        {"star-dot-star-with-extension", {"pstudent.dbf"}, "p*.*", "pstudent.dbf"},
        {"trailing-dot-star", {"pstudent"}, "pstudent.*", "pstudent"},
        {"trailing-dot-star-extension",
         {"pstudent.dbf", "pstudent.bak"},
         "pstudent.*",
         "pstudent.bak"},
        {"first-in-upper-case-order", {"b.dbf", "C.dbf", "a.dbf"}, "*.dbf", "a.dbf"},
        {"case-does-not-order",
         {"Zeta.dbf", "beta.dbf", "Alpha.dbf", "gamma.dbf"},
         "*.dbf",
         "Alpha.dbf"},
        {"underscore-after-letters", {"a_b", "aBc"}, "a*", "aBc"},
        {"dot-before-letters", {"bile", ".profile"}, "*ile", ".profile"},
        {"digits-before-letters",
         {"data_x.bin", "data2.bin", "data1.bin"},
         "data?.bin",
         "data1.bin"},
        // "?" takes no dot: the file system's DOS_QM stops at one.
        {"case-insensitive-match", {"x.dbf"}, "X?DBF", nullptr, false, true, "x.dbf"},
        {"question-mark-is-one-character", {"abc", "ab"}, "a?", "ab"},
        {"star-inside", {"cherry", "banana"}, "*an*", "banana"},
        {"directory-first-in-order", {"tail.dbf", "sub/"}, "*b*", "sub", true},
        // The directory itself comes first, before names that sort before a dot.
        {"dot-entry-for-star", {}, "*", ".", true},
        {"dot-entry-before-every-name", {"!first", " space", "#hash"}, "*", ".", true},
        {"dot-entry-for-star-dot-star", {"pstudent.dbf"}, "*.*", ".", true},
        {"dot-entry-for-dot-star", {}, ".*", ".", true},
        {"dot-entry-for-star-dot", {"b"}, "*.", ".", true},
        {"no-dot-entry-for-an-extension", {"x.dbf"}, "*.dbf", "x.dbf"},
        {"nothing-matches", {"x.txt"}, "*.dbf", nullptr},
        {"case-insensitive-match-within-a-part", {"x.dbf"}, "X.D?F", "x.dbf"},
        {"stray-trailing-space", {"pstudent.dbf"}, "pstudent.dbf ", "pstudent.dbf"},
        {"trailing-dots-and-spaces", {"pstudent.dbf"}, "pstudent.dbf. .", "pstudent.dbf"},
        {"trailing-space-after-wildcards", {"pstudent.dbf"}, "p*.d?f ", "pstudent.dbf"},
        {"only-dots-and-spaces", {"pstudent.dbf"}, " .", nullptr},
        {"star-dot-without-extension-first", {"a.a", "ab"}, "a*.", "ab", false, true, "a.a"},
        {"question-marks-before-a-dot",
         {"abcd", "abc.d", "ab"},
         "???.",
         "ab",
         false,
         true,
         nullptr},
    };
    return cases;
}

// Makes the case's entries in a directory of its own below dir and gives that directory.
inline std::filesystem::path makeEntries(TempDir& dir, const FindFirstCase& c) {
    auto own = dir.makeDir(c.label);
    for (const std::string entry : c.entries) {
        const std::string relative = std::string(c.label) + "/" + entry;
        if (!entry.empty() && entry.back() == '/') {
            dir.makeDir(relative.substr(0, relative.size() - 1));
        } else {
            dir.makeFile(relative, 10);
        }
    }
    return own;
}

// Whose reading of the rules a backend follows: Windows' own, Wine's or the Linux
// backend's, the last two where they differ from Windows'.
enum class FindFirstRules { windows, wine, linux };

// Runs every case against the backend: pathOf gives the path by which the backend names a
// case's directory.
inline void expectFindFirstCases(
    TempDir& dir, FileSystem& fs,
    const std::function<std::string(const std::filesystem::path&)>& pathOf, FindFirstRules rules) {
    for (const auto& c : findFirstCases()) {
        SCOPED_TRACE(c.label);
        const auto entry = entryOf(fs, pathOf(makeEntries(dir, c)) + "\\" + c.pattern);
        const char* found =
            rules == FindFirstRules::wine && c.wineFindsOtherwise ? c.foundOnWine : c.found;
        if (found == nullptr) {
            EXPECT_FALSE(entry.has_value()) << entry->name;
            continue;
        }
        if (!entry.has_value()) {
            ADD_FAILURE() << "nothing found for " << c.pattern;
            continue;
        }
        EXPECT_EQ(entry->name, found);
        EXPECT_EQ(entry->isDirectory, c.foundIsDirectory);
    }
}

// The names the pattern table is tried on, each in a directory of its own. The first ten
// are valid 8.3 names, so Windows gives them no short name that a pattern could match
// instead; the last three have one on Windows (and under Wine), which a row may notice.
inline const std::vector<const char*>& patternTableNames() {
    static const std::vector<const char*> names = {
        "a",    "aa",    "aaa",  "aaaa",    "b",    "a.a",   "aa.a",
        "a.aa", "a.aaa", "ab.c", "abc.txt", "a..a", "a.a.a", ".a",
    };
    return names;
}

// A pattern and which of the table's names it finds, worked out by hand from the rules:
// FindFirstFile's conversion (with the dot it dropped from the end) and the file system's
// algorithm. Where Wine's FindFirstFile finds otherwise, findsOnWine says what it finds;
// where the Linux backend cannot follow the rule, findsOnLinux says what it finds.
// Wine drops the trailing dots and spaces as Windows does, but makes no DOS wildcards of
// the pattern: its "?" is any one character, a dot too and never none, its "*." is "*",
// it finds nothing for "<" or '"' and takes ">" for "?".
struct PatternRow {
    const char* pattern;
    std::vector<const char*> finds;
    std::optional<std::vector<const char*>> findsOnWine = std::nullopt;
    std::optional<std::vector<const char*>> findsOnLinux = std::nullopt;
};

inline const std::vector<PatternRow>& patternRows() {
    static const std::vector<PatternRow> rows = {
        {"*",
         {"a", "aa", "aaa", "aaaa", "b", "a.a", "aa.a", "a.aa", "a.aaa", "ab.c", "abc.txt", "a..a",
          "a.a.a", ".a"}},
        {"*.*",
         {"a", "aa", "aaa", "aaaa", "b", "a.a", "aa.a", "a.aa", "a.aaa", "ab.c", "abc.txt", "a..a",
          "a.a.a", ".a"}},
        // A dropped trailing dot turns the star before it into DOS_STAR: no extension.
        {"*.",
         {"a", "aa", "aaa", "aaaa", "b"},
         std::vector<const char*>{"a", "aa", "aaa", "aaaa", "b", "a.a", "aa.a", "a.aa", "a.aaa",
                                  "ab.c", "abc.txt", "a..a", "a.a.a", ".a"}},
        {"a*.",
         {"a", "aa", "aaa", "aaaa"},
         std::vector<const char*>{"a", "aa", "aaa", "aaaa", "a.a", "aa.a", "a.aa", "a.aaa", "ab.c",
                                  "abc.txt", "a..a", "a.a.a"}},
        {"* .",
         {"a", "aa", "aaa", "aaaa", "b"},
         std::vector<const char*>{"a", "aa", "aaa", "aaaa", "b", "a.a", "aa.a", "a.aa", "a.aaa",
                                  "ab.c", "abc.txt", "a..a", "a.a.a", ".a"}},
        {"*. ",
         {"a", "aa", "aaa", "aaaa", "b", "a.a", "aa.a", "a.aa", "a.aaa", "ab.c", "abc.txt", "a..a",
          "a.a.a", ".a"}},
        // DOS_STAR, a dot, DOS_DOT, a star: a dot followed by a dot.
        {"*..*",
         {"a..a"},
         std::vector<const char*>{"a", "aa", "aaa", "aaaa", "b", "a.a", "aa.a", "a.aa", "a.aaa",
                                  "ab.c", "abc.txt", "a..a", "a.a.a", ".a"}},
        // DOS_QM matches nothing at a dot or at the end.
        {"?", {"a", "b"}},
        {"??", {"a", "aa", "b"}, std::vector<const char*>{"aa", ".a"}},
        {"???", {"a", "aa", "aaa", "b"}, std::vector<const char*>{"aaa", "a.a"}},
        {"??.", {"a", "aa", "b"}, std::vector<const char*>{"aa", ".a"}},
        {"???.", {"a", "aa", "aaa", "b"}, std::vector<const char*>{"aaa", "a.a"}},
        {"a?", {"a", "aa"}, std::vector<const char*>{"aa"}},
        {"?a", {"aa"}, std::vector<const char*>{"aa", ".a"}},
        {"a?a", {"aaa"}, std::vector<const char*>{"aaa", "a.a"}},
        {"a??a", {"aaaa"}, std::vector<const char*>{"aaaa", "aa.a", "a.aa", "a..a"}},
        {"?.a", {"a.a", ".a"}, std::vector<const char*>{"a.a"}},
        {"a.?", {"a", "a.a"}, std::vector<const char*>{"a.a"}},
        // A dot before "?" or "*" becomes DOS_DOT, which also matches the end of a name.
        {"*.?",
         {"a", "aa", "aaa", "aaaa", "b", "a.a", "aa.a", "ab.c", "a..a", "a.a.a", ".a"},
         std::vector<const char*>{"a.a", "aa.a", "ab.c", "a..a", "a.a.a", ".a"}},
        {"*.??",
         {"a", "aa", "aaa", "aaaa", "b", "a.a", "aa.a", "a.aa", "ab.c", "a..a", "a.a.a", ".a"},
         std::vector<const char*>{"a.aa", "a..a"}},
        {"???.???",
         {"a", "aa", "aaa", "b", "a.a", "aa.a", "a.aa", "a.aaa", "ab.c", "abc.txt", ".a"},
         std::vector<const char*>{"abc.txt"}},
        {"a.*", {"a", "a.a", "a.aa", "a.aaa", "a..a", "a.a.a"}},
        {"a*.*",
         {"a", "aa", "aaa", "aaaa", "a.a", "aa.a", "a.aa", "a.aaa", "ab.c", "abc.txt", "a..a",
          "a.a.a"}},
        {"*.a", {"a.a", "aa.a", "a..a", "a.a.a", ".a"}},
        {"*.aa", {"a.aa"}},
        {"*a", {"a", "aa", "aaa", "aaaa", "a.a", "aa.a", "a.aa", "a.aaa", "a..a", "a.a.a", ".a"}},
        {"*a ", {"a", "aa", "aaa", "aaaa", "a.a", "aa.a", "a.aa", "a.aaa", "a..a", "a.a.a", ".a"}},
        {"a*a", {"aa", "aaa", "aaaa", "a.a", "aa.a", "a.aa", "a.aaa", "a..a", "a.a.a"}},
        {"*txt", {"abc.txt"}},
        // Names without wildcards, less their trailing dots and spaces.
        {"a.a.", {"a.a"}},
        {"a.a ", {"a.a"}},
        // Linux names are told apart by case: a name without wildcards is the one entry of
        // that spelling, which the open then opens.
        {"A.A", {"a.a"}, std::nullopt, std::vector<const char*>{}},
        // The DOS wildcards as typed reach the file system as they are.
        {"<", {"a", "aa", "aaa", "aaaa", "b"}, std::vector<const char*>{}},
        {"a>", {"a", "aa"}, std::vector<const char*>{"aa"}},
        {"a\"*", {"a", "a.a", "a.aa", "a.aaa", "a..a", "a.a.a"}, std::vector<const char*>{}},
    };
    return rows;
}

// The patterns of the table that find a directory's "." or "..": the entry Windows finds
// and the one Wine finds (nullptr for none). Wine lists both and matches them as it
// matches names, its "?" taking a dot too.
struct DotEntryRow {
    const char* pattern;
    const char* found;
    const char* foundOnWine;
};

inline const std::vector<DotEntryRow>& dotEntryRows() {
    static const std::vector<DotEntryRow> rows = {
        {"*", ".", "."},           {"*.*", ".", "."},   {"*.", ".", "."},    {"* .", ".", "."},
        {"*. ", ".", "."},         {"*..*", ".", "."},  {"*.?", ".", ".."},  {"*.??", ".", nullptr},
        {"???.???", ".", nullptr}, {"<", ".", nullptr}, {"?", nullptr, "."}, {"??", nullptr, ".."},
        {"??.", nullptr, ".."},
    };
    return rows;
}

// Tries every row of the pattern table against the backend, each pattern in the directory
// of each name: pathOf gives the path by which the backend names a directory.
inline void expectPatternTable(
    TempDir& dir, FileSystem& fs,
    const std::function<std::string(const std::filesystem::path&)>& pathOf, FindFirstRules rules) {
    const auto& names = patternTableNames();
    std::vector<std::string> dirs;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string own = "names/" + std::to_string(i);
        dirs.push_back(pathOf(dir.makeDir(own)));
        dir.makeFile(own + "/" + names[i], 10);
    }
    for (const auto& row : patternRows()) {
        SCOPED_TRACE(std::string("pattern \"") + row.pattern + "\"");
        const auto& finds = rules == FindFirstRules::wine && row.findsOnWine     ? *row.findsOnWine
                            : rules == FindFirstRules::linux && row.findsOnLinux ? *row.findsOnLinux
                                                                                 : row.finds;
        for (const std::string listed : finds) {
            EXPECT_NE(std::find(names.begin(), names.end(), listed), names.end())
                << listed << " is not one of the table's names";
        }
        const char* dotEntry = nullptr;
        for (const auto& dot : dotEntryRows()) {
            if (std::string(dot.pattern) == row.pattern) {
                dotEntry = rules == FindFirstRules::wine ? dot.foundOnWine : dot.found;
            }
        }
        if (dotEntry != nullptr) {
            // Listed first in every directory, the dot entry is what each look-up finds.
            for (const auto& path : dirs) {
                const auto entry = fs.findFirst(path + "\\" + row.pattern).entry;
                ASSERT_TRUE(entry.has_value()) << path;
                EXPECT_EQ(entry->name, dotEntry);
                EXPECT_TRUE(entry->isDirectory);
            }
            continue;
        }
        std::string expected;
        std::string found;
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string name = names[i];
            if (std::find(finds.begin(), finds.end(), name) != finds.end()) {
                expected += name + " ";
            }
            const auto entry = entryOf(fs, dirs[i] + "\\" + row.pattern);
            if (entry.has_value()) {
                EXPECT_EQ(entry->name, name);
                found += name + " ";
            }
        }
        EXPECT_EQ(found, expected);
    }
}

}  // namespace tavrel::testing
