#pragma once
// Exact conversions between UTF-8 and UTF-16 for the registry files, which keep their
// text in UTF-16: every code unit survives, zeros included.

#include <optional>
#include <string>
#include <string_view>

namespace tavrel::cli {

// Nothing when the text is not well-formed UTF-8.
std::optional<std::u16string> utf16FromUtf8(std::string_view text);
// Nothing when the text holds an unpaired surrogate, which UTF-8 cannot carry.
std::optional<std::string> utf8FromUtf16(std::u16string_view text);
// The text of a Windows-1252 file (the older registry files are in the machine's code
// page; this is the one of the western Windows installations).
std::u16string utf16FromWindows1252(std::string_view bytes);

}  // namespace tavrel::cli
