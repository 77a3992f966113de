#pragma once
// Paths are stored in Windows style; on Linux a backslash separates like a slash, so a
// UNC path \\server\share\dir names //server/share/dir. As Win32 does, the trailing dots
// and spaces of the last element are dropped ("pstudent.dbf " names pstudent.dbf), except
// in a path that starts with \\?\, whose names are taken as written (\\?\UNC\server\share
// stands for \\server\share). Nothing else is rewritten.

#include <string>

namespace tavrel {

// A stored path spelled for Linux, before any trailing dots or spaces are dropped.
struct NativeSpelling {
    std::string path;
    bool verbatim = false;  // a \\?\ path: its names are taken as written
};

NativeSpelling nativeSpelling(const std::string& path);

// The same path with the trailing dots and spaces of its last element dropped, unless it
// is verbatim.
std::string withWin32LastElement(const NativeSpelling& spelling);

// The Linux path a stored path names, for a look-up or an open. Where Win32 drops trailing
// dots or spaces from the last element but a name exists on Linux exactly as written (which
// Windows cannot hold), that name is the one meant: the exact name first, then the name as
// Win32 reads it.
std::string toNativePath(const std::string& path);

}  // namespace tavrel
