#include "platform/posix/posix_file_system.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/directory_order.h"
#include "platform/errors.h"
#include "platform/give_up.h"
#include "platform/name_pattern.h"
#include "platform/posix/file_descriptor.h"
#include "platform/posix/native_path.h"
#include "platform/sha256.h"

namespace tavrel {

namespace {

FileTime lastWriteOf(const struct stat& st) {
    return FileTime{static_cast<std::int64_t>(st.st_mtim.tv_sec),
                    static_cast<std::int32_t>(st.st_mtim.tv_nsec)};
}

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

// The entry at a Linux path, by the name it is found under; nothing when it is not there.
// In either mode only directories and regular files are looked at: a FIFO, a device or a
// socket is never opened (opening a device can act on it, as a watchdog's does), and a
// look-up does not find it, so it is a file that cannot be accessed.
bool admitted(OpenMode, mode_t fileMode) {
    return S_ISDIR(fileMode) || S_ISREG(fileMode);
}

std::optional<DirEntry> entryAt(const std::string& path, const std::string& name,
                                OpenMode openMode) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !admitted(openMode, st.st_mode)) {
        return std::nullopt;
    }
    return DirEntry{name, S_ISDIR(st.st_mode), lastWriteOf(st)};
}

// The entry of a file held by a descriptor, from what the kernel knows of it or asked of
// its file system anew.
std::optional<DirEntry> entryOfDescriptor(int descriptor, const std::string& name,
                                          OpenMode openMode, int sync) {
    struct statx st {};
    if (::statx(descriptor, "", AT_EMPTY_PATH | sync, STATX_TYPE | STATX_MTIME, &st) != 0 ||
        !admitted(openMode, st.stx_mode)) {
        return std::nullopt;
    }
    return DirEntry{name, S_ISDIR(st.stx_mode),
                    FileTime{static_cast<std::int64_t>(st.stx_mtime.tv_sec),
                             static_cast<std::int32_t>(st.stx_mtime.tv_nsec)}};
}

// One look at a path. Kept, the path is opened as a path descriptor (which resolves it
// with the look-ups a stat makes, and opens nothing on the file system), and the entry is
// what those look-ups brought: a stat's attribute round trip is saved.
PosixFileSystem::Kept lookAt(const std::string& path, const std::string& name, OpenMode openMode,
                             bool keep) {
    PosixFileSystem::Kept look;
    if (!keep) {
        look.entry = entryAt(path, name, openMode);
        return look;
    }
    FileDescriptor descriptor(::open(path.c_str(), O_PATH | O_CLOEXEC));
    if (!descriptor.isOpen()) {
        return look;
    }
    look.entry = entryOfDescriptor(descriptor.get(), name, openMode, AT_STATX_DONT_SYNC);
    if (!look.entry) {
        return look;
    }
    look.descriptor = descriptor.release();
    return look;
}

// The length and date of an opened file; closes it when they cannot be had.
PosixFileSystem::Opened measureOpened(int fd) {
    FileDescriptor owned(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        throw InOutError(inOutCodeOfErrno(errno));
    }
    if (!S_ISREG(st.st_mode)) {
        // Swapped for something else since it was looked at.
        throw InOutError(inOutCodeOfErrno(ENOENT));
    }
    return PosixFileSystem::Opened{
        FileSystem::Measured{static_cast<std::int64_t>(st.st_size), lastWriteOf(st)},
        owned.release()};
}

// Whether an open directory is the root of a mounted file system (or of the whole tree),
// which on Linux stands where a share's or a drive's root stands on Windows. The kernel
// tells it from its mount table, without asking the file system.
bool isVolumeRoot(int directory, const std::string& path) {
    if (path == "/") {
        return true;
    }
    struct statx st {};
    if (directory < 0 ||
        ::statx(directory, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_TYPE, &st) != 0) {
        return false;
    }
    return (st.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
           (st.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
}

// A found file held by its path descriptor, closed when it is let go of.
class KeptFile final : public FileSystem::FoundFile {
public:
    KeptFile(const PosixFileSystem& fileSystem, int descriptor, std::string name)
        : m_fileSystem(fileSystem), m_descriptor(descriptor), m_name(std::move(name)) {}
    KeptFile(const KeptFile&) = delete;
    KeptFile& operator=(const KeptFile&) = delete;

    FileSystem::Measured open() override {
        const PosixFileSystem::Opened opened = m_fileSystem.openKept(m_descriptor.get());
        if (const int closeError = FileDescriptor(opened.descriptor).close(); closeError != 0) {
            throw InOutError(inOutCodeOfErrno(closeError));
        }
        return opened.measured;
    }
    std::optional<DirEntry> confirmed() override {
        return m_fileSystem.lookAgainKept(m_descriptor.get(), m_name);
    }

private:
    const PosixFileSystem& m_fileSystem;
    FileDescriptor m_descriptor;
    std::string m_name;
};

}  // namespace

bool PosixFileSystem::isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(toNativePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

// Whether a kept descriptor can be opened through its link in /proc; where /proc is not
// mounted (a bare chroot, a small container) nothing is kept and files are opened by name.
bool canReopenKeptFiles() {
    static const bool reopenable = ::access("/proc/self/fd", X_OK) == 0;
    return reopenable;
}

}  // namespace

PosixFileSystem::Kept PosixFileSystem::findFirstKept(const std::string& pattern) const {
    return find(pattern, canReopenKeptFiles());
}

PosixFileSystem::Kept PosixFileSystem::find(const std::string& pattern, bool keep) const {
    const NativeSpelling spelling = nativeSpelling(pattern);
    const std::string& native = spelling.path;
    const auto slash = native.rfind('/');
    const std::string dir =
        slash == std::string::npos ? std::string() : native.substr(0, slash + 1);
    const std::string leaf = slash == std::string::npos ? native : native.substr(slash + 1);
    if (leaf.empty()) {
        return {};
    }

    // A name that exists exactly as written is the one found, even where Win32 would read
    // it otherwise: a name with a trailing dot or space, or with a wildcard character, can
    // exist only on Linux, and whoever stored it means that entry.
    if (Kept exact = lookAt(native, leaf, m_mode, keep); exact.entry) {
        return exact;
    }

    const std::string expression = findFirstExpression(leaf, spelling.verbatim);
    if (!hasWildcards(expression)) {
        // A plain name that Win32 reads without its trailing dots and spaces.
        if (expression == leaf || expression.empty()) {
            return {};
        }
        return lookAt(dir + expression, expression, m_mode, keep);
    }

    // Wildcards are understood in the last component only, as the find-first lookup does.
    if (dir.find_first_of("*?") != std::string::npos) {
        return {};
    }
    std::unique_ptr<DIR, DirCloser> handle(::opendir(dir.empty() ? "." : dir.c_str()));
    if (!handle) {
        return {};
    }
    // A Windows server lists "." and ".." first in every directory but a share's root, so
    // a pattern they match finds the directory itself.
    if (!isVolumeRoot(::dirfd(handle.get()), dir)) {
        for (const char* dotEntry : {".", ".."}) {
            if (isDotEntryInExpression(expression, dotEntry)) {
                return lookAt(dir + dotEntry, dotEntry, m_mode, false);
            }
        }
    }
    // Of all matches the one a Windows server would list first, whatever order readdir
    // gives them in.
    std::optional<std::string> first;
    while (const dirent* entry = ::readdir(handle.get())) {
        const std::string name = entry->d_name;
        if (isDotEntry(name) || !isNameInExpression(expression, name)) {
            continue;
        }
        if (!first || listsBefore(name, *first)) {
            first = name;
        }
    }
    if (!first) {
        return {};
    }
    // What a wildcard found is opened by the pattern, as it always was: nothing is kept.
    return lookAt(dir + *first, *first, m_mode, false);
}

PosixFileSystem::Opened PosixFileSystem::openAndMeasure(const std::string& path) const {
    const std::string native = toNativePath(path);
    {
        // The name is resolved once, into a path descriptor that opens nothing, and the
        // file it holds is opened only when it is a regular file: nothing put at the name
        // in between (a device, a pipe) is ever opened. Where /proc is not mounted the
        // file is looked at and then opened by its name.
        FileDescriptor descriptor(::open(native.c_str(), O_PATH | O_CLOEXEC));
        if (!descriptor.isOpen()) {
            throw InOutError(inOutCodeOfErrno(errno));
        }
        try {
            return openKept(descriptor.get());
        } catch (const InOutError&) {
            descriptor.reset();
            if (::access("/proc/self/fd", X_OK) == 0) {
                throw;
            }
        }
    }
    // Only a regular file is opened; what is not one is "not found".
    struct stat before {};
    if (::stat(native.c_str(), &before) != 0) {
        throw InOutError(inOutCodeOfErrno(errno));
    }
    if (!S_ISREG(before.st_mode)) {
        const bool directory = S_ISDIR(before.st_mode) && m_mode == OpenMode::ReadWrite;
        throw InOutError(inOutCodeOfErrno(directory ? EISDIR : ENOENT));
    }
    // Read and write access for the window, as the length is taken on a file opened for
    // update; the file is neither read nor written. Non-blocking, so a pipe swapped in
    // since the look cannot hang the check.
    const int flags =
        O_NOCTTY | O_CLOEXEC | O_NONBLOCK | (m_mode == OpenMode::ReadOnly ? O_RDONLY : O_RDWR);
    const int fd = ::open(native.c_str(), flags);
    if (fd < 0) {
        throw InOutError(inOutCodeOfErrno(errno));
    }
    return measureOpened(fd);
}

PosixFileSystem::Opened PosixFileSystem::openKept(int descriptor) const {
    // Only a regular file is opened, in either mode. A file's type never changes, so what
    // the look-up brought tells it without asking the file system again.
    struct statx st {};
    if (::statx(descriptor, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_TYPE, &st) != 0) {
        throw InOutError(inOutCodeOfErrno(ENOENT));
    }
    if (!S_ISREG(st.stx_mode)) {
        // A directory answers for reading and writing as its open always has.
        const bool directory = S_ISDIR(st.stx_mode) && m_mode == OpenMode::ReadWrite;
        throw InOutError(inOutCodeOfErrno(directory ? EISDIR : ENOENT));
    }
    const int flags =
        O_NOCTTY | O_CLOEXEC | O_NONBLOCK | (m_mode == OpenMode::ReadOnly ? O_RDONLY : O_RDWR);
    // The descriptor's own link in /proc opens the very file it holds, whatever its name
    // names now, and without looking any name up again.
    const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
    const int fd = ::open(link.c_str(), flags);
    if (fd < 0) {
        throw InOutError(inOutCodeOfErrno(errno));
    }
    return measureOpened(fd);
}

std::optional<DirEntry> PosixFileSystem::lookAgainKept(int descriptor,
                                                       const std::string& name) const {
    return entryOfDescriptor(descriptor, name, m_mode, AT_STATX_FORCE_SYNC);
}

FileSystem::Found PosixFileSystem::findFirst(const std::string& pattern) {
    Kept kept = findFirstKept(pattern);
    Found found;
    found.entry = kept.entry;
    if (kept.descriptor >= 0) {
        found.file = std::make_unique<KeptFile>(*this, kept.descriptor, kept.entry->name);
    } else if (kept.entry) {
        found.file = foundByName(*kept.entry, [this, pattern] { return openForLength(pattern); });
    }
    return found;
}

FileSystem::Measured PosixFileSystem::openForLength(const std::string& path) const {
    const Opened opened = openAndMeasure(path);
    if (const int closeError = FileDescriptor(opened.descriptor).close(); closeError != 0) {
        throw InOutError(inOutCodeOfErrno(closeError));
    }
    return opened.measured;
}

}  // namespace tavrel

namespace tavrel {

namespace {

using Descriptor = FileDescriptor;

// Reads in large pieces: on a network or slow file system every read is a round trip.
constexpr std::size_t kReadPiece = 1 << 20;

// Opens a regular file for reading only; never a FIFO or a device, whose open alone can
// block or act. Where /proc is mounted the name is looked up once, as a path descriptor
// whose type the look-up already brought, and that very file is opened through its link:
// one round trip fewer to a slow share than a stat before the open. Throws InOutError.
int openRegularForReading(const std::string& native) {
    constexpr int kFlags = O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
    if (canReopenKeptFiles()) {
        Descriptor found(::open(native.c_str(), O_PATH | O_CLOEXEC));
        if (found.get() < 0) {
            throw InOutError(inOutCodeOfErrno(errno));
        }
        struct statx st {};
        if (::statx(found.get(), "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_TYPE, &st) != 0 ||
            !S_ISREG(st.stx_mode)) {
            throw InOutError(inOutCodeOfErrno(ENOENT));
        }
        const std::string link = "/proc/self/fd/" + std::to_string(found.get());
        const int fd = ::open(link.c_str(), kFlags);
        if (fd < 0) {
            throw InOutError(inOutCodeOfErrno(errno));
        }
        return fd;
    }
    struct stat before {};
    if (::stat(native.c_str(), &before) != 0) {
        throw InOutError(inOutCodeOfErrno(errno));
    }
    if (!S_ISREG(before.st_mode)) {
        throw InOutError(inOutCodeOfErrno(ENOENT));
    }
    Descriptor file(::open(native.c_str(), kFlags));
    if (file.get() < 0) {
        throw InOutError(inOutCodeOfErrno(errno));
    }
    struct stat st {};
    if (::fstat(file.get(), &st) != 0) {
        throw InOutError(inOutCodeOfErrno(errno));
    }
    if (!S_ISREG(st.st_mode)) {
        throw InOutError(inOutCodeOfErrno(ENOENT));
    }
    return file.release();
}

}  // namespace

FileSystem::Content PosixFileSystem::readContentUntil(const std::string& path,
                                                      const std::function<bool()>& stop) const {
    Descriptor file(openRegularForReading(toNativePath(path)));
    Sha256 digest;
    Content content;
    struct stat st {};
    std::vector<unsigned char> piece(kReadPiece);
    for (;;) {
        if (stop && stop()) {
            throw InOutError(inOutCodeOfErrno(ENOENT));
        }
        const ssize_t n = ::read(file.get(), piece.data(), piece.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            throw InOutError(inOutCodeOfErrno(errno));
        }
        if (n == 0) {
            break;
        }
        digest.add(piece.data(), static_cast<std::size_t>(n));
        content.bytesRead += n;
    }
    // The length and date as they stand once it was read: a copy written meanwhile shows.
    if (::fstat(file.get(), &st) != 0) {
        throw InOutError(inOutCodeOfErrno(errno));
    }
    if (const int error = file.close(); error != 0) {
        throw InOutError(inOutCodeOfErrno(error));
    }
    content.sha256 = digest.finish();
    content.length = static_cast<std::int64_t>(st.st_size);
    content.lastWriteUtc = lastWriteOf(st);
    return content;
}

FileSystem::Content PosixFileSystem::readContent(const std::string& path) {
    GiveUp* giveUp = currentGiveUp();
    return readContentUntil(path, [giveUp] { return giveUp && giveUp->triggered(); });
}

}  // namespace tavrel
