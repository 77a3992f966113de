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
    // ReadWrite opens a file for reading and writing, as the window takes a length;
    // ReadOnly (the monitoring check) for reading only, and measures disk files only.
    explicit Win32FileSystem(OpenMode mode = OpenMode::ReadWrite) : m_mode(mode) {}

    bool isDirectory(const std::string& path) override;
    // Holds nothing: the file found is opened by the pattern, as it always was.
    Found findFirst(const std::string& pattern) override;
    // Read for reading only, shared for reading, writing and deletion; a caller that gives
    // up cancels the read in progress and no further piece is read.
    Content readContent(const std::string& path) override;

    // The entry the find-first look-up finds, or nothing.
    std::optional<DirEntry> findEntry(const std::string& pattern) const;
    // Opens the file at a path in this file system's open mode, takes its length in bytes
    // and closes it again. Throws InOutError with the system's code when any step fails.
    std::int64_t openForLength(const std::string& path) const;

private:
    OpenMode m_mode;
};

}  // namespace tavrel::win32
