/*
 * Carries requests and answers over a stream socket as frames: a four-byte little-endian length,
 * then a body of call number, kind and the fields of that kind. The encode functions build a body
 * with Writer and writeFrame sends it; readFrame or FrameReader takes a body off the stream, and
 * the decode functions parse it with Reader. Nothing in a body names its fields, so each encoder
 * and its decoder must keep the same order and widths. A body that is too short, too long or of an
 * unexpected kind decodes to nothing.
 */
#include "prober/channel.h"

#include <cerrno>
#include <span>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/little_endian.h"

namespace tavrel::prober {

namespace {

// Appends fields to a growing body with no padding or tags between them.
class Writer {
public:
    void u8(std::uint8_t v) { m_bytes.push_back(v); }
    void u32(std::uint32_t v) {
        const std::vector<std::uint8_t> bytes = littleEndian32Bytes(v);
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    }
    // The shifts work on the unsigned form and put the lowest byte first: 258 is written as 02 01
    // and six zeros, and -1 as eight FF bytes.
    void i64(std::int64_t v) {
        const auto u = static_cast<std::uint64_t>(v);
        for (int i = 0; i < 8; ++i) {
            m_bytes.push_back(static_cast<unsigned char>(u >> (8 * i)));
        }
    }
    // The length in bytes goes first, so the text may hold any byte, zero included: "ab" is
    // written as 02 00 00 00 61 62.
    void text(const std::string& s) {
        u32(static_cast<std::uint32_t>(s.size()));
        m_bytes.insert(m_bytes.end(), s.begin(), s.end());
    }
    // Moves the bytes out, so this is the last call made on a writer.
    std::vector<unsigned char> take() { return std::move(m_bytes); }

private:
    std::vector<unsigned char> m_bytes;
};

// Reads the fields in the order Writer put them. It holds a reference to the body, which must
// outlive it. Each read checks the bytes left before taking them, so m_at never passes the end.
class Reader {
public:
    explicit Reader(const std::vector<unsigned char>& bytes) : m_bytes(bytes) {}
    bool u8(std::uint8_t& v) {
        if (m_at + 1 > m_bytes.size()) {
            return false;
        }
        v = m_bytes[m_at++];
        return true;
    }
    bool u32(std::uint32_t& v) {
        if (m_at + 4 > m_bytes.size()) {
            return false;
        }
        v = littleEndian32Of(std::span(m_bytes).subspan(m_at, 4));
        m_at += 4;
        return true;
    }
    bool i64(std::int64_t& v) {
        if (m_at + 8 > m_bytes.size()) {
            return false;
        }
        std::uint64_t u = 0;
        for (int i = 0; i < 8; ++i) {
            // The byte is widened to 64 bits before the shift; as an int it could not be shifted
            // by 32 or more.
            u |= static_cast<std::uint64_t>(m_bytes[m_at++]) << (8 * i);
        }
        v = static_cast<std::int64_t>(u);
        return true;
    }
    bool text(std::string& s) {
        std::uint32_t size = 0;
        // The announced size is compared with what is left rather than added to m_at. As m_at is
        // at most the body's size, the subtraction cannot wrap.
        if (!u32(size) || size > m_bytes.size() - m_at) {
            return false;
        }
        s.assign(m_bytes.begin() + static_cast<std::ptrdiff_t>(m_at),
                 m_bytes.begin() + static_cast<std::ptrdiff_t>(m_at + size));
        m_at += size;
        return true;
    }
    bool atEnd() const { return m_at == m_bytes.size(); }
    // Lets a body pass the atEnd() check in decodeBody although its remaining layout is unknown.
    void skipRest() { m_at = m_bytes.size(); }

private:
    const std::vector<unsigned char>& m_bytes;
    std::size_t m_at = 0;
};

// One send may take only part of the data, so it repeats from where the last one stopped. A signal
// that interrupts the call is not a failure.
bool writeAll(int fd, const unsigned char* data, std::size_t size) {
    while (size > 0) {
        // MSG_NOSIGNAL makes a closed peer show as an error here instead of a SIGPIPE, which by
        // default ends the process.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool readAll(int fd, unsigned char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::read(fd, data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero means the peer closed the stream. With bytes still owed that is a failure, even
        // when some have already arrived.
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

namespace {

// Every body starts with the call's number and the message's kind.
Writer startBody(std::uint32_t id, Kind kind) {
    Writer w;
    w.u32(id);
    w.u8(static_cast<std::uint8_t>(kind));
    return w;
}

// Reads the number and kind, then the rest as `readRest` does; the body must end there.
template <typename Message, typename ReadRest>
std::optional<Message> decodeBody(const std::vector<unsigned char>& body, ReadRest readRest) {
    // Fields that the kind does not carry keep the values of a newly made message.
    Reader r(body);
    Message message;
    std::uint8_t kind = 0;
    if (!r.u32(message.id) || !r.u8(kind)) {
        return std::nullopt;
    }
    // The byte is taken as it comes; the default branches in the callers' switches refuse a kind
    // they do not list.
    message.kind = static_cast<Kind>(kind);
    if (!readRest(r, message) || !r.atEnd()) {
        return std::nullopt;
    }
    return message;
}

// Seconds take eight bytes and nanoseconds four, twelve in all, matching writeStamp. The
// nanoseconds travel as unsigned and are cast back.
bool readStamp(Reader& r, FileTime& stamp) {
    std::uint32_t nanoseconds = 0;
    if (!r.i64(stamp.seconds) || !r.u32(nanoseconds)) {
        return false;
    }
    stamp.nanoseconds = static_cast<std::int32_t>(nanoseconds);
    return true;
}

void writeStamp(Writer& w, const FileTime& stamp) {
    w.i64(stamp.seconds);
    w.u32(static_cast<std::uint32_t>(stamp.nanoseconds));
}

// Only 0 and 1 are accepted, so a body whose fields have slipped out of step is more likely to be
// refused than misread.
bool readFlag(Reader& r, bool& flag) {
    std::uint8_t value = 0;
    if (!r.u8(value) || value > 1) {
        return false;
    }
    flag = value != 0;
    return true;
}

// The answer of ReadContent: the code, then, when it is 0, the digest, the bytes read,
// the length and the stamp.
void writeContent(Writer& w, const Answer& answer) {
    // The cast keeps the bits of a negative code, and readContent casts them back.
    w.u32(static_cast<std::uint32_t>(answer.errorCode));
    if (answer.errorCode != 0) {
        return;
    }
    for (const std::uint8_t byte : answer.sha256) {
        w.u8(byte);
    }
    w.i64(answer.bytesRead);
    w.i64(answer.length);
    w.u8(answer.stamp ? 1 : 0);
    if (answer.stamp) {
        writeStamp(w, *answer.stamp);
    }
}

// Mirrors writeContent. After a non-zero code nothing more is read, and the digest, length and
// stamp stay as they were.
bool readContent(Reader& r, Answer& answer) {
    std::uint32_t code = 0;
    if (!r.u32(code)) {
        return false;
    }
    answer.errorCode = static_cast<int>(code);
    if (code != 0) {
        return true;
    }
    for (std::uint8_t& byte : answer.sha256) {
        if (!r.u8(byte)) {
            return false;
        }
    }
    bool hasStamp = false;
    if (!r.i64(answer.bytesRead) || !r.i64(answer.length) || !readFlag(r, hasStamp)) {
        return false;
    }
    if (hasStamp) {
        FileTime stamp;
        if (!readStamp(r, stamp)) {
            return false;
        }
        answer.stamp = stamp;
    }
    return true;
}

}  // namespace

// A request with id 7 and kept 3 has a nine-byte body: 07 00 00 00, the kind, 03 00 00 00.
std::vector<unsigned char> encode(const Request& request) {
    Writer w = startBody(request.id, request.kind);
    switch (request.kind) {
        case Kind::IsDirectory:
        case Kind::FindToOpen:
        case Kind::OpenForLength:
        case Kind::ReadContent:
            w.text(request.path);
            break;
        case Kind::OpenKept:
        case Kind::LookAgain:
            w.u32(request.kept);
            break;
        // The other kinds carry no fields, so their body is the five bytes of number and kind.
        default:
            break;
    }
    return w.take();
}

// An optional part is preceded by a flag byte of 0 or 1, which tells the decoder whether to read
// it. A field added here needs its counterpart at the same place in decodeAnswer.
std::vector<unsigned char> encode(const Answer& answer) {
    Writer w = startBody(answer.id, answer.kind);
    switch (answer.kind) {
        case Kind::Directory:
            w.u8(answer.isDirectory ? 1 : 0);
            break;
        case Kind::Entry:
            w.u8(answer.entry ? 1 : 0);
            if (answer.entry) {
                w.text(answer.entry->name);
                w.u8(answer.entry->isDirectory ? 1 : 0);
                writeStamp(w, answer.entry->lastWriteUtc);
            }
            w.u8(answer.kept ? 1 : 0);
            break;
        case Kind::Length:
            // Length and stamp are sent whatever the error code is, unlike in writeContent, where
            // a non-zero code ends the body.
            w.i64(answer.length);
            w.u32(static_cast<std::uint32_t>(answer.errorCode));
            w.u8(answer.stamp ? 1 : 0);
            if (answer.stamp) {
                writeStamp(w, *answer.stamp);
            }
            break;
        case Kind::Hello:
            // The version comes first, so the decoder can read it before relying on the layout of
            // the rest.
            w.u32(answer.version);
            w.i64(answer.processId);
            w.text(answer.lockDirectory);
            w.text(answer.message);
            break;
        case Kind::Content:
            writeContent(w, answer);
            break;
        case Kind::Failure:
            w.text(answer.message);
            break;
        default:
            break;
    }
    return w.take();
}

// Accepts only the kinds that are requests; an answer's kind falls to the default and is refused.
std::optional<Request> decodeRequest(const std::vector<unsigned char>& body) {
    return decodeBody<Request>(body, [](Reader& r, Request& request) {
        switch (request.kind) {
            case Kind::IsDirectory:
            case Kind::FindToOpen:
            case Kind::OpenForLength:
            case Kind::ReadContent:
                return r.text(request.path);
            case Kind::OpenKept:
            case Kind::LookAgain:
                return r.u32(request.kept);
            case Kind::GiveUp:
            case Kind::LetGo:
                return true;
            default:
                return false;
        }
    });
}

std::optional<Answer> decodeAnswer(const std::vector<unsigned char>& body) {
    return decodeBody<Answer>(body, [](Reader& r, Answer& answer) {
        switch (answer.kind) {
            case Kind::Directory:
                return readFlag(r, answer.isDirectory);
            case Kind::Entry: {
                bool present = false;
                if (!readFlag(r, present)) {
                    return false;
                }
                if (present) {
                    DirEntry entry;
                    if (!r.text(entry.name) || !readFlag(r, entry.isDirectory) ||
                        !readStamp(r, entry.lastWriteUtc)) {
                        return false;
                    }
                    answer.entry = std::move(entry);
                }
                return readFlag(r, answer.kept);
            }
            case Kind::Length: {
                std::uint32_t code = 0;
                bool hasStamp = false;
                if (!r.i64(answer.length) || !r.u32(code) || !readFlag(r, hasStamp)) {
                    return false;
                }
                answer.errorCode = static_cast<int>(code);
                if (hasStamp) {
                    FileTime stamp;
                    if (!readStamp(r, stamp)) {
                        return false;
                    }
                    answer.stamp = stamp;
                }
                return true;
            }
            case Kind::Hello: {
                if (!r.u32(answer.version)) {
                    return false;
                }
                // The message still decodes, with the version filled in and the other fields
                // untouched, so the caller can see which version the peer speaks.
                if (answer.version != kChannelVersion) {
                    r.skipRest();  // laid out as that version lays it out
                    return true;
                }
                std::int64_t processId = 0;
                if (!r.i64(processId) || !r.text(answer.lockDirectory) || !r.text(answer.message)) {
                    return false;
                }
                answer.processId = static_cast<long>(processId);
                return true;
            }
            case Kind::UnversionedHello:
                r.skipRest();
                // Version 0 marks a greeting that gave none; its remaining bytes are skipped
                // unread.
                answer.version = 0;
                return true;
            case Kind::Content:
                return readContent(r, answer);
            case Kind::GaveUp:
                return true;
            case Kind::Failure:
                return r.text(answer.message);
            default:
                return false;
        }
    });
}

// Length and body are joined in one buffer and sent by one writeAll. A failure can leave part of a
// frame on the stream, after which the peer can no longer tell where the next one starts.
bool writeFrame(int fd, const std::vector<unsigned char>& body) {
    std::vector<unsigned char> frame;
    frame.reserve(body.size() + 4);
    frame = littleEndian32Bytes(static_cast<std::uint32_t>(body.size()));
    frame.insert(frame.end(), body.begin(), body.end());
    return writeAll(fd, frame.data(), frame.size());
}

// Takes exactly one frame off the descriptor and nothing beyond it. The result is empty for a
// closed stream, a read error or an oversized length; a frame of size 0 gives an empty body
// instead.
std::optional<std::vector<unsigned char>> readFrame(int fd) {
    unsigned char header[4];
    if (!readAll(fd, header, sizeof header)) {
        return std::nullopt;
    }
    const std::uint32_t size = littleEndian32Of(header);
    // The length comes from the peer, so it is checked before that much memory is set aside.
    if (size > kMaxBody) {
        return std::nullopt;
    }
    std::vector<unsigned char> body(size);
    if (size > 0 && !readAll(fd, body.data(), size)) {
        return std::nullopt;
    }
    return body;
}

// Makes at least size unread bytes available from m_at on, reading only when fewer are held. A
// read may bring in part of the next frame or several frames, which wait in m_buffer; reading the
// descriptor by other means would miss them.
bool FrameReader::fill(std::size_t size) {
    while (m_buffer.size() - m_at < size) {
        // Bytes already handed out are dropped before more are read, so the buffer does not grow
        // with each frame. This moves m_at back to 0, so positions taken before a call to fill may
        // no longer hold.
        if (m_at > 0) {
            m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_at));
            m_at = 0;
        }
        unsigned char chunk[16384];
        const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        m_buffer.insert(m_buffer.end(), chunk, chunk + n);
    }
    return true;
}

// Returns the next body, from the buffer alone when the whole frame is already there. The frame is
// consumed only on success: after an oversized length m_at stays at the header, and later calls
// refuse it again.
std::optional<std::vector<unsigned char>> FrameReader::next() {
    if (!fill(4)) {
        return std::nullopt;
    }
    std::uint32_t size = 0;
    for (int i = 0; i < 4; ++i) {
        size |= static_cast<std::uint32_t>(m_buffer[m_at + static_cast<std::size_t>(i)]) << (8 * i);
    }
    // Counts the header in as well, since m_at still points to it: a body of 10 bytes needs 14.
    if (size > kMaxBody || !fill(4 + static_cast<std::size_t>(size))) {
        return std::nullopt;
    }
    // Worked out only after the last fill, which may have moved the buffer's contents and m_at.
    const auto first = m_buffer.begin() + static_cast<std::ptrdiff_t>(m_at + 4);
    std::vector<unsigned char> body(first, first + static_cast<std::ptrdiff_t>(size));
    m_at += 4 + size;
    return body;
}

}  // namespace tavrel::prober
