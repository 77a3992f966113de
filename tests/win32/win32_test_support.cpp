/*
 * Gives the Windows tests their files, times and registry paths. A typical setup builds a FILETIME
 * from calendar parts and passes it to makeFile, which creates, sizes and stamps the file. Both
 * throw when Windows refuses, so a test stops at its setup.
 */
#include "tests/win32/win32_test_support.h"

// FSCTL_SET_SPARSE; windows.h leaves it out with WIN32_LEAN_AND_MEAN.
#include <random>
#include <stdexcept>
#include <winioctl.h>

#include "platform/win32/win32_text.h"

namespace tavrel::testing {

FILETIME utcFiletime(int year, int month, int day, int hour, int minute, int second,
                     std::int64_t extraTicks) {
    SYSTEMTIME parts{};
    parts.wYear = static_cast<WORD>(year);
    parts.wMonth = static_cast<WORD>(month);
    parts.wDay = static_cast<WORD>(day);
    parts.wHour = static_cast<WORD>(hour);
    parts.wMinute = static_cast<WORD>(minute);
    parts.wSecond = static_cast<WORD>(second);
    FILETIME result{};
    if (!SystemTimeToFileTime(&parts, &result)) {
        throw std::runtime_error("SystemTimeToFileTime failed");
    }
    // Ticks are 100 ns, so 5000000 extra ticks add half a second.
    return filetimeOf(ticksOf(result) + extraTicks);
}

std::string programPath(const std::filesystem::path& path) {
    return win32::toUtf8(path.wstring());
}

void makeFile(const std::filesystem::path& path, std::int64_t size, const FILETIME& lastWrite) {
    const HANDLE file = CreateFileW(path.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                    nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("cannot create " + programPath(path));
    }
    bool ok = true;
    if (size > 0xffffffffLL) {
        // Large files are made sparse where the file system can, so they take no room.
        DWORD returned = 0;
        // The result is ignored: without sparse support the file is still sized below, only with
        // its space taken.
        DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
    }
    if (size > 0) {
        LARGE_INTEGER end{};
        end.QuadPart = size;
        // SetEndOfFile cuts or extends at the current file pointer, so the pointer has to move
        // first.
        ok = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    }
    // The time is stamped after the resize, which could otherwise change it.
    ok = ok && SetFileTime(file, nullptr, nullptr, &lastWrite);
    // The handle is closed before the throw below, so a failed setup leaks nothing.
    CloseHandle(file);
    if (!ok) {
        throw std::runtime_error("cannot set up " + programPath(path));
    }
}

bool runningUnderWine() {
    // Wine's ntdll exports its version; Windows' own does not.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::string uniqueTestKeyPath(const char* prefix) {
    std::random_device random;
    return std::string("Software\\") + prefix + "-" + std::to_string(random()) +
           std::to_string(random());
}

}  // namespace tavrel::testing
