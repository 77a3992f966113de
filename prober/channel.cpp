#include "prober/channel.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace tavrel::prober {

namespace {

class Writer {
public:
    void u8(std::uint8_t v) { m_bytes.push_back(v); }
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            m_bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
        }
    }
    void i64(std::int64_t v) {
        const auto u = static_cast<std::uint64_t>(v);
        for (int i = 0; i < 8; ++i) {
            m_bytes.push_back(static_cast<unsigned char>(u >> (8 * i)));
        }
    }
    void text(const std::string& s) {
        u32(static_cast<std::uint32_t>(s.size()));
        m_bytes.insert(m_bytes.end(), s.begin(), s.end());
    }
    std::vector<unsigned char> take() { return std::move(m_bytes); }

private:
    std::vector<unsigned char> m_bytes;
};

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
        v = 0;
        for (int i = 0; i < 4; ++i) {
            v |= static_cast<std::uint32_t>(m_bytes[m_at++]) << (8 * i);
        }
        return true;
    }
    bool i64(std::int64_t& v) {
        if (m_at + 8 > m_bytes.size()) {
            return false;
        }
        std::uint64_t u = 0;
        for (int i = 0; i < 8; ++i) {
            u |= static_cast<std::uint64_t>(m_bytes[m_at++]) << (8 * i);
        }
        v = static_cast<std::int64_t>(u);
        return true;
    }
    bool text(std::string& s) {
        std::uint32_t size = 0;
        if (!u32(size) || size > m_bytes.size() - m_at) {
            return false;
        }
        s.assign(m_bytes.begin() + static_cast<std::ptrdiff_t>(m_at),
                 m_bytes.begin() + static_cast<std::ptrdiff_t>(m_at + size));
        m_at += size;
        return true;
    }
    bool atEnd() const { return m_at == m_bytes.size(); }

private:
    const std::vector<unsigned char>& m_bytes;
    std::size_t m_at = 0;
};

bool writeAll(int fd, const unsigned char* data, std::size_t size) {
    while (size > 0) {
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
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::vector<unsigned char> encode(const Request& request) {
    Writer w;
    w.u32(request.id);
    w.u8(static_cast<std::uint8_t>(request.kind));
    if (request.kind != Kind::GiveUp) {
        w.text(request.path);
    }
    return w.take();
}

std::vector<unsigned char> encode(const Answer& answer) {
    Writer w;
    w.u32(answer.id);
    w.u8(static_cast<std::uint8_t>(answer.kind));
    switch (answer.kind) {
        case Kind::Directory:
            w.u8(answer.isDirectory ? 1 : 0);
            break;
        case Kind::Entry:
            w.u8(answer.entry ? 1 : 0);
            if (answer.entry) {
                w.text(answer.entry->name);
                w.u8(answer.entry->isDirectory ? 1 : 0);
                w.i64(answer.entry->lastWriteUtc.seconds);
                w.u32(static_cast<std::uint32_t>(answer.entry->lastWriteUtc.nanoseconds));
            }
            break;
        case Kind::Length:
            w.i64(answer.length);
            w.u32(static_cast<std::uint32_t>(answer.errorCode));
            w.u8(answer.stamp ? 1 : 0);
            if (answer.stamp) {
                w.i64(answer.stamp->seconds);
                w.u32(static_cast<std::uint32_t>(answer.stamp->nanoseconds));
            }
            break;
        case Kind::Hello:
            w.i64(answer.length);
            break;
        case Kind::Failure:
            w.text(answer.message);
            break;
        default:
            break;
    }
    return w.take();
}

std::optional<Request> decodeRequest(const std::vector<unsigned char>& body) {
    Reader r(body);
    Request request;
    std::uint8_t kind = 0;
    if (!r.u32(request.id) || !r.u8(kind)) {
        return std::nullopt;
    }
    request.kind = static_cast<Kind>(kind);
    switch (request.kind) {
        case Kind::IsDirectory:
        case Kind::FindFirst:
        case Kind::OpenForLength:
            if (!r.text(request.path)) {
                return std::nullopt;
            }
            break;
        case Kind::GiveUp:
            break;
        default:
            return std::nullopt;
    }
    if (!r.atEnd()) {
        return std::nullopt;
    }
    return request;
}

std::optional<Answer> decodeAnswer(const std::vector<unsigned char>& body) {
    Reader r(body);
    Answer answer;
    std::uint8_t kind = 0;
    if (!r.u32(answer.id) || !r.u8(kind)) {
        return std::nullopt;
    }
    answer.kind = static_cast<Kind>(kind);
    std::uint8_t flag = 0;
    switch (answer.kind) {
        case Kind::Directory:
            if (!r.u8(flag)) {
                return std::nullopt;
            }
            answer.isDirectory = flag != 0;
            break;
        case Kind::Entry: {
            if (!r.u8(flag)) {
                return std::nullopt;
            }
            if (flag != 0) {
                DirEntry entry;
                std::uint8_t isDirectory = 0;
                std::uint32_t nanoseconds = 0;
                if (!r.text(entry.name) || !r.u8(isDirectory) ||
                    !r.i64(entry.lastWriteUtc.seconds) || !r.u32(nanoseconds)) {
                    return std::nullopt;
                }
                entry.isDirectory = isDirectory != 0;
                entry.lastWriteUtc.nanoseconds = static_cast<std::int32_t>(nanoseconds);
                answer.entry = std::move(entry);
            }
            break;
        }
        case Kind::Length: {
            std::uint32_t code = 0;
            std::uint8_t hasStamp = 0;
            if (!r.i64(answer.length) || !r.u32(code) || !r.u8(hasStamp)) {
                return std::nullopt;
            }
            answer.errorCode = static_cast<int>(code);
            if (hasStamp != 0) {
                FileTime stamp;
                std::uint32_t nanoseconds = 0;
                if (!r.i64(stamp.seconds) || !r.u32(nanoseconds)) {
                    return std::nullopt;
                }
                stamp.nanoseconds = static_cast<std::int32_t>(nanoseconds);
                answer.stamp = stamp;
            }
            break;
        }
        case Kind::Hello:
            if (!r.i64(answer.length)) {
                return std::nullopt;
            }
            break;
        case Kind::GaveUp:
            break;
        case Kind::Failure:
            if (!r.text(answer.message)) {
                return std::nullopt;
            }
            break;
        default:
            return std::nullopt;
    }
    if (!r.atEnd()) {
        return std::nullopt;
    }
    return answer;
}

bool writeFrame(int fd, const std::vector<unsigned char>& body) {
    std::vector<unsigned char> frame;
    frame.reserve(body.size() + 4);
    const auto size = static_cast<std::uint32_t>(body.size());
    for (int i = 0; i < 4; ++i) {
        frame.push_back(static_cast<unsigned char>(size >> (8 * i)));
    }
    frame.insert(frame.end(), body.begin(), body.end());
    return writeAll(fd, frame.data(), frame.size());
}

std::optional<std::vector<unsigned char>> readFrame(int fd) {
    unsigned char header[4];
    if (!readAll(fd, header, sizeof header)) {
        return std::nullopt;
    }
    std::uint32_t size = 0;
    for (int i = 0; i < 4; ++i) {
        size |= static_cast<std::uint32_t>(header[i]) << (8 * i);
    }
    if (size > kMaxBody) {
        return std::nullopt;
    }
    std::vector<unsigned char> body(size);
    if (size > 0 && !readAll(fd, body.data(), size)) {
        return std::nullopt;
    }
    return body;
}

}  // namespace tavrel::prober
