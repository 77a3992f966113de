#pragma once
// The owner of one open file descriptor: it is closed exactly once, when the owner goes or
// is given another, unless it was handed on with release().

#include <cerrno>
#include <unistd.h>

namespace tavrel {

class FileDescriptor final {
public:
    FileDescriptor() noexcept = default;
    // Takes the descriptor; a negative one (a failed open) holds nothing.
    explicit FileDescriptor(int descriptor) noexcept : m_fd(descriptor) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const noexcept { return m_fd; }
    bool isOpen() const noexcept { return m_fd >= 0; }

    // Hands the descriptor on; the owner holds nothing afterwards.
    int release() noexcept {
        const int descriptor = m_fd;
        m_fd = -1;
        return descriptor;
    }
    // Closes the one held, if any, and takes the given one.
    void reset(int descriptor = -1) noexcept {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = descriptor;
    }
    // Closes the one held now, for a caller that must know whether the close failed:
    // 0, or the close's errno. The descriptor is gone either way.
    int close() noexcept {
        const int descriptor = release();
        if (descriptor < 0) {
            return 0;
        }
        return ::close(descriptor) == 0 ? 0 : errno;
    }

private:
    int m_fd = -1;
};

}  // namespace tavrel
