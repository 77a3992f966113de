#pragma once
// The order in which a Windows file server's (NTFS) directory lists its entries, which
// decides the entry a find-first lookup with wildcards gives when several match: names
// compared after ASCII upper-casing. Names that differ only in case (possible on Linux)
// then go by their bytes, so the order is total.

#include <algorithm>
#include <string_view>

#include "platform/ascii_case.h"

namespace tavrel {

inline bool listsBefore(std::string_view a, std::string_view b) {
    const auto upperLess = [](char x, char y) {
        return static_cast<unsigned char>(asciiUpper(x)) <
               static_cast<unsigned char>(asciiUpper(y));
    };
    if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), upperLess)) {
        return true;
    }
    if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), upperLess)) {
        return false;
    }
    return a < b;
}

// "." and "..", the directory itself and its parent.
inline bool isDotEntry(std::string_view name) {
    return name == "." || name == "..";
}

// The order of a find-first lookup's answers: "." and then "..", which Windows lists
// before every name of a directory, then the names in the order above.
inline bool findsBefore(std::string_view a, std::string_view b) {
    const int rankA = a == "." ? 0 : a == ".." ? 1 : 2;
    const int rankB = b == "." ? 0 : b == ".." ? 1 : 2;
    if (rankA != rankB) {
        return rankA < rankB;
    }
    return listsBefore(a, b);
}

}  // namespace tavrel
