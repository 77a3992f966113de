#pragma once
// Paths are stored in Windows style; on Linux a backslash separates like a slash, so a
// UNC path \\server\share\dir names //server/share/dir. Nothing else is rewritten.

#include <string>

namespace tavrel {

std::string toNativePath(const std::string& path);

}  // namespace tavrel
