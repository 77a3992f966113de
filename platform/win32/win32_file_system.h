#pragma once
// The file-system seam on Windows: file attributes, FindFirstFileW/FindNextFileW (the
// first match in NTFS order) and CreateFileW.

#include <windows.h>

#include "platform/file_system.h"

namespace tavrel::win32 {

// A FILETIME (100 ns units since 1601-01-01 UTC) as seconds and nanoseconds since 1970.
FileTime fromFiletime(const FILETIME& filetime);
// The FILETIME of a moment; false when the moment lies before 1601 or beyond what a
// FILETIME holds.
bool toFiletime(const FileTime& time, FILETIME& filetime);

class Win32FileSystem final : public FileSystem {
public:
    bool isDirectory(const std::string& path) override;
    std::optional<DirEntry> findFirst(const std::string& pattern) override;
    std::int64_t openForLength(const std::string& path) override;
};

}  // namespace tavrel::win32
