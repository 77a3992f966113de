#pragma once
// The file system through POSIX calls: stat for the directory test and stamps, readdir
// and the find-first rules of name_pattern.h for find-first (the first match in a Windows
// server's order), open/fstat/close for the length.

#include <cstdint>
#include <functional>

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

    // findFirst, keeping a path descriptor (O_PATH) of the file a plain name (no wildcard)
    // found, so that exactly that file can be opened later. The entry is taken from what
    // the look-up itself brought (no further round trip to a network file system); the
    // caller closes the descriptor, -1 when none is kept.
    struct Kept {
        std::optional<DirEntry> entry;
        bool fromCache = false;
        int descriptor = -1;
    };
    Kept findFirstKept(const std::string& pattern) const;
    // Opens the file a kept descriptor holds, as openAndMeasure opens a name; the kept
    // descriptor stays open.
    Opened openKept(int descriptor) const;
    // The kept file's entry under the name given, asked of the file system past any cache;
    // nothing when it cannot be told.
    std::optional<DirEntry> lookAgainKept(int descriptor, const std::string& name) const;
    Found findFirstToOpen(const std::string& pattern) override;

    // Reads the regular file whole for its digest; stops early, with code 2, as soon as
    // `stop` says so between two reads. Throws InOutError.
    Content readContentUntil(const std::string& path, const std::function<bool()>& stop) const;
    // The same, stopped when the caller of this thread's call gives up.
    Content readContent(const std::string& path) override;

    OpenMode openMode() const { return m_mode; }

private:
    Kept find(const std::string& pattern, bool keep) const;

    OpenMode m_mode;
};

}  // namespace tavrel
