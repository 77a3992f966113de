// The channel's decoders on any bytes, as a prober or a program of another build might
// send them: they never read past a body, and what they take reads back as it was
// written. The frame reader, fed the bytes through a socket pair, gives each frame's body
// whole and then ends.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "prober/channel.h"

namespace {

using namespace tavrel::prober;

void checkDecoders(const std::vector<unsigned char>& body) {
    if (const auto request = decodeRequest(body)) {
        // A request has one layout for each kind: written again, it is the same bytes.
        if (encode(*request) != body) {
            std::abort();
        }
    }
    if (const auto answer = decodeAnswer(body)) {
        const auto again = decodeAnswer(encode(*answer));
        if (!again || !(*again == *answer)) {
            std::abort();
        }
        // Only a hello of another version, read for its version alone, is not written again
        // byte for byte.
        const bool helloOfAnother =
            answer->kind == Kind::UnversionedHello ||
            (answer->kind == Kind::Hello && answer->version != kChannelVersion);
        if (!helloOfAnother && encode(*answer) != body) {
            std::abort();
        }
    }
}

void checkFrames(const std::uint8_t* data, std::size_t size) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        return;
    }
    // The socket's buffer holds a fuzzer's input whole; what it cannot take is left out.
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = ::send(ends[0], data + written, size - written, MSG_DONTWAIT);
        if (n <= 0) {
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    ::shutdown(ends[0], SHUT_WR);
    FrameReader frames(ends[1]);
    std::size_t at = 0;
    while (const auto body = frames.next()) {
        // Each frame is the 32-bit length then exactly that many bytes of what was sent.
        if (at + 4 + body->size() > written) {
            std::abort();
        }
        const std::uint32_t length = data[at] | (data[at + 1] << 8) | (data[at + 2] << 16) |
                                     (static_cast<std::uint32_t>(data[at + 3]) << 24);
        if (length != body->size() || length > kMaxBody ||
            !std::equal(body->begin(), body->end(), data + at + 4)) {
            std::abort();
        }
        at += 4 + body->size();
        checkDecoders(*body);
    }
    ::close(ends[0]);
    ::close(ends[1]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    checkDecoders(std::vector<unsigned char>(data, data + size));
    checkFrames(data, size);
    return 0;
}
