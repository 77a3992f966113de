#pragma once
// The file-system seam the cell check works through: a directory test, a find-first
// lookup that understands wildcards, and an open that takes a file's length.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tavrel {

// A moment in UTC: seconds since 1970-01-01 00:00:00 UTC plus a fraction.
struct FileTime {
    std::int64_t seconds = 0;
    std::int32_t nanoseconds = 0;
    friend bool operator==(const FileTime&, const FileTime&) = default;
};

// What a find-first lookup learns of a directory entry.
struct DirEntry {
    std::string name;  // the entry's own name, without its directory
    bool isDirectory = false;
    FileTime lastWriteUtc;
    friend bool operator==(const DirEntry&, const DirEntry&) = default;
};

// How a file is opened for its length: for reading and writing, as the window has always
// done, or for reading only and only when it is a regular file, as a check that must take
// the least privilege does (anything else then counts as not there).
enum class OpenMode { ReadWrite, ReadOnly };

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // True only when the path names an existing directory; never throws.
    virtual bool isDirectory(const std::string& path) = 0;

    // The first directory entry matching the name (the last component may hold the
    // wildcards * and ?), or nothing; never throws.
    virtual std::optional<DirEntry> findFirst(const std::string& pattern) = 0;

    // Opens an existing file for reading and writing, sharing both with others, takes
    // its length in bytes and closes it again. Nothing is read or written.
    // Throws InOutError with the operating-system code when any step fails.
    virtual std::int64_t openForLength(const std::string& path) = 0;

    // What openForLength measured, with the last-write time of the file it opened where
    // the file system can tell it (so a caller shows the date of the file whose length it
    // shows, even when the file was replaced after it was looked up).
    struct Measured {
        std::int64_t length = 0;
        std::optional<FileTime> lastWriteUtc;
    };
    virtual Measured openForLengthWithStamp(const std::string& path) {
        return Measured{openForLength(path), std::nullopt};
    }

    // A file a look-up found, held until it is opened or let go of (destroyed). Where the
    // file system can hold on to what it found, the open opens exactly that file, even
    // when its name was given to another file meanwhile; elsewhere it opens the name.
    class FoundFile {
    public:
        virtual ~FoundFile() = default;
        // Opens the file found for its length, as openForLengthWithStamp does; at most once.
        virtual Measured open() = 0;
        // The file's entry as its file system tells it now, asked past any cache; nothing
        // when it can no longer be told.
        virtual std::optional<DirEntry> lookAgain() = 0;
    };
    struct Found {
        std::optional<DirEntry> entry;
        // The entry came from what the kernel already knew of the file, as its look-up
        // brought it. A caller that would not open the file because of it (a directory,
        // a stamp it cannot show) asks lookAgain() first, so no stale cache decides alone.
        bool fromCache = false;
        std::unique_ptr<FoundFile> file;  // set whenever entry is
    };
    // findFirst, keeping hold of what it found for an open that may follow.
    virtual Found findFirstToOpen(const std::string& pattern);

    // What reading a file whole gave: its bytes' SHA-256, how many bytes were read, and
    // the length and last-write time of the file read as they stood when it was done.
    struct Content {
        std::array<std::uint8_t, 32> sha256{};
        std::int64_t bytesRead = 0;
        std::int64_t length = 0;
        std::optional<FileTime> lastWriteUtc;
    };
    // Opens a regular file for reading only, whatever the file system's open mode, reads
    // it once from start to end and closes it; nothing is written. A caller that gives up
    // (see GiveUp) ends the reading early. Throws InOutError with the operating-system
    // code when it cannot be opened or read, or when it was given up (code 2, as a call
    // nobody waits for gives). A file system that cannot read gives code 50.
    virtual Content readContent(const std::string& path);

protected:
    // A found file that holds nothing: open() opens the pattern's name, lookAgain() looks
    // it up again, both through this file system.
    std::unique_ptr<FoundFile> foundByName(const std::string& pattern);
};

}  // namespace tavrel
