#pragma once
// The file system through POSIX calls: stat for the directory test and stamps, readdir
// and the find-first rules of name_pattern.h for find-first (the first match in a Windows
// server's order), open/fstat/close for the length.

#include "platform/file_system.h"

namespace tavrel {

class PosixFileSystem final : public FileSystem {
public:
    bool isDirectory(const std::string& path) override;
    std::optional<DirEntry> findFirst(const std::string& pattern) override;
    std::int64_t openForLength(const std::string& path) override;
};

// The input/output code of an errno value, in the numbering the messages expect.
int inOutCodeOfErrno(int error);

}  // namespace tavrel
