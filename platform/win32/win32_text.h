#pragma once
// Conversions between the program's UTF-8 text and the UTF-16 text of the Win32 calls.

#include <optional>
#include <string>
#include <string_view>
#include <windows.h>

namespace tavrel::win32 {

// The UTF-16 form of UTF-8 text; nothing when the text is not valid UTF-8 or holds a
// zero character, which a Win32 call would take for the end of the text.
inline std::optional<std::wstring> toWide(std::string_view text) {
    if (text.empty()) {
        return std::wstring();
    }
    if (text.find('\0') != std::string_view::npos || text.size() > 0x7fffffff) {
        return std::nullopt;
    }
    const int length = static_cast<int>(text.size());
    const int needed =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (needed <= 0) {
        return std::nullopt;
    }
    std::wstring wide(static_cast<std::size_t>(needed), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, wide.data(), needed);
    return wide;
}

// The UTF-8 form of UTF-16 text; an unpaired surrogate becomes U+FFFD.
inline std::string toUtf8(std::wstring_view text) {
    if (text.empty() || text.size() > 0x7fffffff) {
        return {};
    }
    const int length = static_cast<int>(text.size());
    const int needed =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) {
        return {};
    }
    std::string narrow(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, narrow.data(), needed, nullptr, nullptr);
    return narrow;
}

}  // namespace tavrel::win32
