/*
 * Gives the local date and turns UTC file moments into local calendar parts. A moment passes
 * through toFiletime and two system calls in turn, and a failure in that chain yields a boundary
 * date.
 */
#include "platform/win32/win32_clock.h"

#include <windows.h>

#include "platform/win32/win32_file_system.h"

namespace tavrel::win32 {

LocalDate Win32Clock::today() const {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return LocalDate{now.wYear, now.wMonth, now.wDay};
}

LocalDateTime Win32Clock::utcToLocal(const FileTime& utc) const {
    FILETIME universal{};
    FILETIME local{};
    SYSTEMTIME parts{};
    if (toFiletime(utc, universal) && FileTimeToLocalFileTime(&universal, &local) &&
        FileTimeToSystemTime(&local, &parts)) {
        return LocalDateTime{parts.wYear, parts.wMonth,  parts.wDay,
                             parts.wHour, parts.wMinute, parts.wSecond};
    }
    // The sign alone picks the boundary: before 1970 the first date, otherwise the last.
    if (utc.seconds < 0) {
        return LocalDateTime{1601, 1, 1, 0, 0, 0};
    }
    return LocalDateTime{30827, 12, 31, 23, 59, 59};
}

}  // namespace tavrel::win32
