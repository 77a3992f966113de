#include "platform/win32/win32_path.h"

#include <windows.h>

#include "platform/win32/win32_text.h"

namespace tavrel::win32 {

namespace {

constexpr std::wstring_view kVerbatim = L"\\\\?\\";
constexpr std::wstring_view kDevice = L"\\\\.\\";
constexpr std::wstring_view kVerbatimUnc = L"\\\\?\\UNC\\";

bool isSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

bool startsWith(std::wstring_view text, std::wstring_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The classic limit counts the terminating zero; a directory's name must leave room for
// an 8.3 file name below it, so names from this length on take the long form.
constexpr std::size_t kLongFrom = MAX_PATH - 12;

std::wstring folded(std::wstring_view verbatim) {
    std::wstring result(kVerbatim);
    bool afterSeparator = false;
    for (const wchar_t c : verbatim.substr(kVerbatim.size())) {
        if (isSeparator(c)) {
            if (!afterSeparator) {
                result += L'\\';
            }
            afterSeparator = true;
        } else {
            result += c;
            afterSeparator = false;
        }
    }
    return result;
}

// The absolute form of a long path, prefixed so that no limit applies; the path as it
// was when it has no absolute form the prefix can take.
std::wstring longForm(const std::wstring& path) {
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) {
        return path;
    }
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) {
        return path;
    }
    full.resize(length);
    if (startsWith(full, kVerbatim) || startsWith(full, kDevice)) {
        return full;  // a device (NUL, COM1...) or already in the long form
    }
    if (full.size() >= 2 && isSeparator(full[0]) && isSeparator(full[1])) {
        return std::wstring(kVerbatimUnc) + full.substr(2);  // \\server\share\...
    }
    if (full.size() >= 3 && full[1] == L':' && isSeparator(full[2])) {
        return std::wstring(kVerbatim) + full;  // C:\...
    }
    return path;
}

}  // namespace

std::optional<std::wstring> fileCallPath(std::string_view path) {
    auto wide = toWide(path);
    if (!wide) {
        return std::nullopt;
    }
    if (startsWith(*wide, kVerbatim)) {
        return folded(*wide);
    }
    if (wide->size() >= kLongFrom) {
        return longForm(*wide);
    }
    return wide;
}

}  // namespace tavrel::win32
