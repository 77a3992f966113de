#pragma once
// The messages between a program and its prober over their socket pair, and how they are
// framed: a little-endian 32-bit length, then the body. A body starts with the call's
// number (32 bits) and the message's kind (8 bits); the rest depends on the kind.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace tavrel::prober {

// The version of the messages below. A program and a prober of different versions do not
// understand each other: the prober says its version first, and the program refuses a
// prober of another one (a program that ran across an upgrade starts the new prober).
// Raise it with any change of a message's layout or meaning.
inline constexpr std::uint32_t kChannelVersion = 2;

// The longest body either side accepts.
inline constexpr std::uint32_t kMaxBody = 1u << 20;
// The longest path a request may carry, well inside a body: a location spelt longer than
// any file system takes is not sent (the program answers it as not there).
inline constexpr std::size_t kMaxPath = kMaxBody - 64;

enum class Kind : std::uint8_t {
    // Program to prober.
    IsDirectory = 1,
    OpenForLength = 3,  // the open of a name, for what a look-up did not keep
    GiveUp = 4,         // the program no longer waits for that call
    // The find-first look-up, which keeps what a plain name found for an open that may
    // follow; the answer tells whether something is kept, under the call's number.
    FindToOpen = 5,
    OpenKept = 6,   // opens the kept file of call `kept` and lets it go: answered by Length
    LookAgain = 7,  // the kept file's entry asked anew: answered by Entry
    LetGo = 8,      // the kept file of call `id` is no longer needed; not answered
    // Prober to program.
    Directory = 11,  // the answer of IsDirectory
    Entry = 12,      // the answer of FindToOpen and LookAgain
    Length = 13,     // the answer of OpenForLength
    GaveUp = 14,     // the call was given up before it was made
    Failure = 15,    // the prober could not make the call; the text says why
    // The first message of a prober of the first version, which said no version.
    UnversionedHello = 16,
    // The prober's first message, call number 0: the channel's version first (laid out so
    // in every version), then its process id, the directory it keeps its locks in, and in
    // message why it cannot keep them (it then makes no call).
    Hello = 17,
    // A file read whole for its digest (program to prober), and what it gave (prober to
    // program): the digest, the bytes read, the length and stamp, or the error code.
    ReadContent = 20,
    Content = 30,
};

struct Request {
    std::uint32_t id = 0;
    Kind kind = Kind::IsDirectory;
    std::string path;        // IsDirectory, FindToOpen, OpenForLength, ReadContent
    std::uint32_t kept = 0;  // OpenKept, LookAgain: the call whose found file is meant
    friend bool operator==(const Request&, const Request&) = default;
};

struct Answer {
    std::uint32_t id = 0;
    Kind kind = Kind::Directory;
    bool isDirectory = false;       // Directory
    std::optional<DirEntry> entry;  // Entry
    bool kept = false;              // Entry of FindToOpen: the file found is kept
    std::int64_t length = 0;        // Length, Content
    int errorCode = 0;              // Length, Content: the input/output code of a failure, or 0
    std::optional<FileTime> stamp;  // Length, Content: the last-write time of the file measured
    std::array<std::uint8_t, 32> sha256{};  // Content
    std::int64_t bytesRead = 0;             // Content
    std::string message;                    // Failure; Hello: why there are no locks
    std::string lockDirectory;              // Hello
    std::uint32_t version = 0;              // Hello, UnversionedHello (0)
    long processId = 0;                     // Hello
    friend bool operator==(const Answer&, const Answer&) = default;
};

std::vector<unsigned char> encode(const Request& request);
std::vector<unsigned char> encode(const Answer& answer);
// Nothing when the body is not a well-formed message of that direction. A hello of
// another version is given with its version alone, as nothing after it can be read.
std::optional<Request> decodeRequest(const std::vector<unsigned char>& body);
std::optional<Answer> decodeAnswer(const std::vector<unsigned char>& body);

// Writes one frame whole; false when the channel is closed or broken. Never raises
// SIGPIPE. Callers that share a descriptor serialise their writes.
bool writeFrame(int fd, const std::vector<unsigned char>& body);
// Reads one frame whole; nothing at the end of the channel or on a malformed frame.
std::optional<std::vector<unsigned char>> readFrame(int fd);

// Reads frame after frame through a buffer of its own, so that frames that arrived
// together are taken with one read. Only one reader may read the descriptor.
class FrameReader {
public:
    explicit FrameReader(int fd) : m_fd(fd) {}
    // The next frame whole; nothing at the end of the channel or on a malformed frame.
    std::optional<std::vector<unsigned char>> next();

private:
    // Reads until at least `size` bytes are unread; false at the end of the channel.
    bool fill(std::size_t size);

    int m_fd;
    std::vector<unsigned char> m_buffer;
    std::size_t m_at = 0;  // where the unread bytes start
};

}  // namespace tavrel::prober
