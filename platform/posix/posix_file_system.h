#pragma once
// The file system through POSIX calls: stat for the directory test and stamps, readdir
// and the find-first rules of name_pattern.h for find-first (the first match in a Windows
// server's order), open/fstat/close for the length, read for the digest.

#include <cstdint>
#include <functional>

#include "platform/file_system.h"

namespace tavrel {

class PosixFileSystem final : public FileSystem {
public:
    explicit PosixFileSystem(OpenMode mode = OpenMode::ReadWrite) : m_mode(mode) {}

    bool isDirectory(const std::string& path) override;
    // A plain name's file is held by a path descriptor (O_PATH) where /proc is mounted, so
    // that exactly that file is opened later; its entry is what the look-up itself brought
    // (no further round trip to a network file system). What a wildcard found, or any name
    // where /proc is not mounted, is opened by the pattern, as it always was.
    Found findFirst(const std::string& pattern) override;
    // Reads in this thread, stopped when the caller of this thread's call gives up.
    Content readContent(const std::string& path) override;

    // Opens the file at a path in this file system's open mode, takes its length and date
    // and closes it. Throws InOutError.
    Measured openForLength(const std::string& path) const;

    // The open and the length without the close: the descriptor is handed back so a
    // caller can pass the length on before it closes the file.
    struct Opened {
        Measured measured;
        int descriptor = -1;
    };
    // Throws InOutError when the file cannot be opened or measured; nothing stays open then.
    Opened openAndMeasure(const std::string& path) const;

    // The look-up of findFirst, with the path descriptor of a file it holds handed to the
    // caller, who closes it; -1 when none is held.
    struct Kept {
        std::optional<DirEntry> entry;
        int descriptor = -1;
    };
    Kept findFirstKept(const std::string& pattern) const;
    // Opens the file a kept descriptor holds, as openAndMeasure opens a name; the kept
    // descriptor stays open.
    Opened openKept(int descriptor) const;
    // The kept file's entry under the name given, asked of the file system past any cache;
    // nothing when it cannot be told.
    std::optional<DirEntry> lookAgainKept(int descriptor, const std::string& name) const;

    // Reads the regular file whole for its digest; stops early, with code 2, as soon as
    // `stop` says so between two reads. Throws InOutError.
    Content readContentUntil(const std::string& path, const std::function<bool()>& stop) const;

    OpenMode openMode() const { return m_mode; }

private:
    Kept find(const std::string& pattern, bool keep) const;

    OpenMode m_mode;
};

}  // namespace tavrel
