#pragma once
// Helpers of the Windows backend tests: program paths of temp files, files with set
// sizes and times, FILETIME arithmetic.

#include <cstdint>
#include <filesystem>
#include <string>
#include <windows.h>

namespace tavrel::testing {

// 100 ns units since 1601-01-01 UTC.
inline std::int64_t ticksOf(const FILETIME& time) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                     time.dwLowDateTime);
}

inline FILETIME filetimeOf(std::int64_t ticks) {
    const auto bits = static_cast<std::uint64_t>(ticks);
    return FILETIME{static_cast<DWORD>(bits & 0xffffffffu), static_cast<DWORD>(bits >> 32)};
}

// The FILETIME of a UTC calendar moment plus a number of 100 ns units.
FILETIME utcFiletime(int year, int month, int day, int hour, int minute, int second,
                     std::int64_t extraTicks = 0);

// The path as the program keeps it: UTF-8.
std::string programPath(const std::filesystem::path& path);

// Creates (or replaces) a file of the given size with the given last-write time.
void makeFile(const std::filesystem::path& path, std::int64_t size, const FILETIME& lastWrite);

// True when the tests run under Wine rather than on Windows itself.
bool runningUnderWine();

// A key path below HKEY_CURRENT_USER\Software that no other test uses.
std::string uniqueTestKeyPath(const char* prefix);

}  // namespace tavrel::testing
