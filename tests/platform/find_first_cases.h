#pragma once
// The find-first lookups with wildcards that every file-system backend must answer alike,
// as a Windows file server answers them: "*" and "?" match without regard to ASCII case,
// "." and ".." never match, "*.*" matches every name with or without a dot, a trailing
// ".*" also matches the name without an extension, and of several matches the first in
// the order an NTFS directory lists them (names compared after ASCII upper-casing) is
// the one found.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "tests/fixtures/temp_dir.h"

namespace tavrel::testing {

struct FindFirstCase {
    const char* label;                 // also the name of the case's own directory
    std::vector<const char*> entries;  // made in this order; a trailing "/" makes a directory
    const char* pattern;               // the last component, looked up in that directory
    const char* found;                 // the entry found, or nullptr for none
    bool foundIsDirectory = false;
};

inline const std::vector<FindFirstCase>& findFirstCases() {
    static const std::vector<FindFirstCase> cases = {
        {"star-dot-star-without-extension", {"pstudent"}, "p*.*", "pstudent"},
        {"star-dot-star-with-extension", {"pstudent.dbf"}, "*.*", "pstudent.dbf"},
        {"trailing-dot-star", {"pstudent"}, "pstudent.*", "pstudent"},
        {"trailing-dot-star-extension",
         {"pstudent.dbf", "pstudent.bak"},
         "pstudent.*",
         "pstudent.bak"},
        {"first-in-upper-case-order", {"b.dbf", "C.dbf", "a.dbf"}, "*.dbf", "a.dbf"},
        {"case-does-not-order",
         {"Zeta.dbf", "beta.dbf", "Alpha.dbf", "gamma.dbf"},
         "*",
         "Alpha.dbf"},
        {"underscore-after-letters", {"a_b", "aBc"}, "a*", "aBc"},
        {"dot-before-letters", {"b", ".profile"}, "*", ".profile"},
        {"digits-before-letters",
         {"data_x.bin", "data2.bin", "data1.bin"},
         "data?.bin",
         "data1.bin"},
        {"case-insensitive-match", {"x.dbf"}, "X?DBF", "x.dbf"},
        {"question-mark-is-one-character", {"abc", "ab"}, "a?", "ab"},
        {"star-inside", {"cherry", "banana"}, "*an*", "banana"},
        {"directory-first-in-order", {"tail.dbf", "sub/"}, "*", "sub", true},
        {"no-dot-entries-for-star", {}, "*", nullptr},
        {"no-dot-entries-for-star-dot-star", {}, "*.*", nullptr},
        {"no-dot-entries-for-dot-star", {}, ".*", nullptr},
        {"nothing-matches", {"x.txt"}, "*.dbf", nullptr},
    };
    return cases;
}

// Makes the case's entries in a directory of its own below dir and gives that directory.
inline std::filesystem::path makeEntries(TempDir& dir, const FindFirstCase& c) {
    const auto own = dir.makeDir(c.label);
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

// Runs every case against the backend: pathOf gives the path by which the backend names a
// case's directory.
inline void expectFindFirstCases(
    TempDir& dir, FileSystem& fs,
    const std::function<std::string(const std::filesystem::path&)>& pathOf) {
    for (const auto& c : findFirstCases()) {
        SCOPED_TRACE(c.label);
        const auto entry = fs.findFirst(pathOf(makeEntries(dir, c)) + "\\" + c.pattern);
        if (c.found == nullptr) {
            EXPECT_FALSE(entry.has_value()) << entry->name;
            continue;
        }
        if (!entry.has_value()) {
            ADD_FAILURE() << "nothing found for " << c.pattern;
            continue;
        }
        EXPECT_EQ(entry->name, c.found);
        EXPECT_EQ(entry->isDirectory, c.foundIsDirectory);
    }
}

}  // namespace tavrel::testing
