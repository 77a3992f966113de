#pragma once
// The file-system seam the checks work through: a directory test; a find-first look-up
// that understands wildcards and holds on to the file it found, to open it for its length
// or confirm its entry; and the reading of a file whole for its digest.

#include <array>
#include <cstdint>
#include <functional>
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

// How a found file is opened for its length: for reading and writing, as the window has
// always done, or for reading only, as a check that must take the least privilege does.
// A device, pipe or socket named like a copy is never opened where the system tells one
// (on Linux in either mode, on Windows read-only): it counts as not there.
enum class OpenMode { ReadWrite, ReadOnly };

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // True only when the path names an existing directory; never throws InOutError.
    virtual bool isDirectory(const std::string& path) = 0;

    // What opening a file measured: its length in bytes, and the last-write time of the
    // file opened where the file system can tell it (so a caller shows the date of the file
    // whose length it shows, even when the file was replaced after it was looked up).
    struct Measured {
        std::int64_t length = 0;
        std::optional<FileTime> lastWriteUtc;
    };

    // A file a look-up found, held until it is opened or let go of (destroyed). Where the
    // file system can hold on to what it found (a plain name on Linux), the open opens
    // exactly that file, even when its name was given to another file meanwhile; elsewhere
    // it opens the name the look-up was given, as it always did.
    class FoundFile {
    public:
        virtual ~FoundFile() = default;
        // Opens the file in the file system's open mode (see OpenMode), takes its length
        // and closes it again; nothing is read or written, and others may read and write
        // it meanwhile. At most once. Throws InOutError with the operating-system code
        // when any step fails.
        virtual Measured open() = 0;
        // The file's entry as its file system tells it now. An entry the look-up took from
        // what the kernel already knew of the file is asked again, past any cache; one the
        // look-up asked the file system for is given as it came, with no further call.
        // Nothing when it can no longer be told. A caller that would not open the file
        // because of its entry (a directory, a stamp it cannot show) asks this first, so
        // no stale cache decides alone.
        virtual std::optional<DirEntry> confirmed() = 0;
    };
    struct Found {
        std::optional<DirEntry> entry;
        std::unique_ptr<FoundFile> file;  // set whenever entry is
    };
    // The first directory entry matching the pattern (the last component may hold the
    // wildcards * and ?) with a hold on it for the open that may follow, or nothing.
    // Never throws InOutError: what cannot be looked at is not found.
    virtual Found findFirst(const std::string& pattern) = 0;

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
    // nobody waits for gives).
    virtual Content readContent(const std::string& path) = 0;
};

// A found file that holds nothing, for a file system that cannot hold on to what it found:
// open() calls `open` (the open of the name looked up), confirmed() gives the entry found.
std::unique_ptr<FileSystem::FoundFile> foundByName(DirEntry entry,
                                                   std::function<FileSystem::Measured()> open);

}  // namespace tavrel
