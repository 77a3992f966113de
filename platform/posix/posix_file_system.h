#pragma once
// The file system through POSIX calls: stat for the directory test and stamps, readdir
// and the find-first rules of name_pattern.h for find-first (the first match in a Windows
// server's order), open/fstat/close for the length.

#include <cstdint>

#include "platform/file_system.h"

namespace tavrel {

class PosixFileSystem final : public FileSystem {
public:
    explicit PosixFileSystem(OpenMode mode = OpenMode::ReadWrite) : m_mode(mode) {}

    bool isDirectory(const std::string& path) override;
    std::optional<DirEntry> findFirst(const std::string& pattern) override;
    std::int64_t openForLength(const std::string& path) override;
    Measured openForLengthWithStamp(const std::string& path) override;

    // The open and the length without the close: the descriptor is handed back so a
    // caller can pass the length on before it closes the file.
    struct Opened {
        Measured measured;
        int descriptor = -1;
    };
    // Throws InOutError when the file cannot be opened or measured; nothing stays open then.
    Opened openAndMeasure(const std::string& path) const;

    OpenMode openMode() const { return m_mode; }

private:
    OpenMode m_mode;
};

// The input/output code of an errno value, in the numbering the messages expect.
int inOutCodeOfErrno(int error);

}  // namespace tavrel
