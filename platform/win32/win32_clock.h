#pragma once
// The clock seam on Windows: GetLocalTime and FileTimeToLocalFileTime.

#include "platform/clock.h"

namespace tavrel::win32 {

class Win32Clock final : public Clock {
public:
    LocalDate today() const override;
    // Applies the offset in force now, as FileTimeToLocalFileTime does. A moment Windows
    // cannot represent comes out as the first or last moment it can (1601 or 30827),
    // which lies outside every range the program accepts either way.
    LocalDateTime utcToLocal(const FileTime& utc) const override;
};

}  // namespace tavrel::win32
