#pragma once
// The name a Win32 file call is given for a path as a Windows user writes it.

#include <optional>
#include <string>
#include <string_view>

namespace tavrel::win32 {

// The UTF-16 name for the file calls, or nothing for text no file can be named by (broken
// UTF-8, a zero character).
// - A path in the \\?\ form (\\?\C:\..., \\?\UNC\server\share\...) is handed to the file
//   system as it stands, without the clean-up the other forms get, so a separator doubled
//   where a location ending in "\" meets a file name starting with one would name an empty
//   directory: runs of separators after the prefix are folded into one, and "/" is taken
//   for "\" as everywhere else in Windows.
// - A path too long for the classic limit (MAX_PATH) is made absolute and given the
//   \\?\ prefix, so that it is found on a Windows where long paths are not switched on.
// - Any other path is left as it is.
std::optional<std::wstring> fileCallPath(std::string_view path);

}  // namespace tavrel::win32
