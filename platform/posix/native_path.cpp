/*
 * Turns a stored path into a Linux one in two steps, separators first and the Win32 trimming of
 * the last element second, and consults the file system only when the two spellings differ.
 */
#include "platform/posix/native_path.h"

#include <algorithm>
#include <string_view>
#include <sys/stat.h>
#include <utility>

#include "platform/ascii_case.h"
#include "platform/name_pattern.h"

namespace tavrel {

NativeSpelling nativeSpelling(const std::string& path) {
    NativeSpelling spelling;
    std::string_view rest = path;
    // substr stops at the end of the text, so a path shorter than the prefix simply fails the
    // comparison.
    if (rest.substr(0, 4) == "\\\\?\\") {
        spelling.verbatim = true;
        rest.remove_prefix(4);
        if (equalsIgnoringAsciiCase(rest.substr(0, 4), "UNC\\")) {
            spelling.path = "//";
            rest.remove_prefix(4);
        }
    }
    spelling.path += rest;
    std::replace(spelling.path.begin(), spelling.path.end(), '\\', '/');
    return spelling;
}

std::string withWin32LastElement(const NativeSpelling& spelling) {
    if (spelling.verbatim) {
        return spelling.path;
    }
    const auto slash = spelling.path.rfind('/');
    // Without a slash the whole path is the element; "a/b. " keeps "a/" and becomes "a/b".
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::string_view element = std::string_view(spelling.path).substr(start);
    return spelling.path.substr(0, start) + std::string(withoutTrailingDotsAndSpaces(element));
}

std::string toNativePath(const std::string& path) {
    NativeSpelling spelling = nativeSpelling(path);
    std::string win32 = withWin32LastElement(spelling);
    if (win32 == spelling.path) {
        return win32;
    }
    struct stat st {};
    // Any stat failure, a dangling link included, selects the trimmed name.
    return ::stat(spelling.path.c_str(), &st) == 0 ? std::move(spelling.path) : win32;
}

}  // namespace tavrel
