#include "platform/posix/posix_file_system.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/directory_order.h"
#include "platform/errors.h"
#include "platform/name_pattern.h"
#include "platform/posix/native_path.h"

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
// Read-only, the check looks at directories and regular files only: a FIFO, a device or a
// socket is never opened, and a look-up does not find it.
bool admitted(OpenMode openMode, mode_t fileMode) {
    return openMode == OpenMode::ReadWrite || S_ISDIR(fileMode) || S_ISREG(fileMode);
}

std::optional<DirEntry> entryAt(const std::string& path, const std::string& name,
                                OpenMode openMode) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !admitted(openMode, st.st_mode)) {
        return std::nullopt;
    }
    return DirEntry{name, S_ISDIR(st.st_mode), lastWriteOf(st)};
}

}  // namespace

int inOutCodeOfErrno(int error) {
    switch (error) {
        case ENOENT:
            return 2;
        case ENOTDIR:
        case ENAMETOOLONG:
            return 3;
        case EMFILE:
        case ENFILE:
            return 4;
        case EACCES:
        case EPERM:
        case EROFS:
            return 5;
        case ETXTBSY:
        case EBUSY:
            return 32;
        case ENOSPC:
            return 101;
        default:
            return error;
    }
}

bool PosixFileSystem::isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(toNativePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<DirEntry> PosixFileSystem::findFirst(const std::string& pattern) {
    const NativeSpelling spelling = nativeSpelling(pattern);
    const std::string& native = spelling.path;
    const auto slash = native.rfind('/');
    const std::string dir =
        slash == std::string::npos ? std::string() : native.substr(0, slash + 1);
    const std::string leaf = slash == std::string::npos ? native : native.substr(slash + 1);
    if (leaf.empty()) {
        return std::nullopt;
    }

    // A name that exists exactly as written is the one found, even where Win32 would read
    // it otherwise: a name with a trailing dot or space, or with a wildcard character, can
    // exist only on Linux, and whoever stored it means that entry.
    if (auto entry = entryAt(native, leaf, m_mode)) {
        return entry;
    }

    const std::string expression = findFirstExpression(leaf, spelling.verbatim);
    if (!hasWildcards(expression)) {
        // A plain name that Win32 reads without its trailing dots and spaces.
        if (expression == leaf || expression.empty()) {
            return std::nullopt;
        }
        return entryAt(dir + expression, expression, m_mode);
    }

    // Wildcards are understood in the last component only, as the find-first lookup does.
    if (dir.find_first_of("*?") != std::string::npos) {
        return std::nullopt;
    }
    std::unique_ptr<DIR, DirCloser> handle(::opendir(dir.empty() ? "." : dir.c_str()));
    if (!handle) {
        return std::nullopt;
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
        return std::nullopt;
    }
    return entryAt(dir + *first, *first, m_mode);
}

PosixFileSystem::Opened PosixFileSystem::openAndMeasure(const std::string& path) const {
    const std::string native = toNativePath(path);
    int flags = O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
    if (m_mode == OpenMode::ReadOnly) {
        // Only a regular file is opened; what is not one is "not found".
        struct stat before {};
        if (::stat(native.c_str(), &before) != 0) {
            throw InOutError(inOutCodeOfErrno(errno));
        }
        if (!S_ISREG(before.st_mode)) {
            throw InOutError(inOutCodeOfErrno(ENOENT));
        }
        flags |= O_RDONLY;
    } else {
        // Read and write access, as the length is taken on a file opened for update; the
        // file is neither read nor written. Non-blocking so a FIFO cannot hang the check.
        flags |= O_RDWR;
    }
    const int fd = ::open(native.c_str(), flags);
    if (fd < 0) {
        throw InOutError(inOutCodeOfErrno(errno));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int statError = errno;
        ::close(fd);
        throw InOutError(inOutCodeOfErrno(statError));
    }
    if (m_mode == OpenMode::ReadOnly && !S_ISREG(st.st_mode)) {
        // Swapped for something else since the stat above.
        ::close(fd);
        throw InOutError(inOutCodeOfErrno(ENOENT));
    }
    return Opened{Measured{static_cast<std::int64_t>(st.st_size), lastWriteOf(st)}, fd};
}

FileSystem::Measured PosixFileSystem::openForLengthWithStamp(const std::string& path) {
    const Opened opened = openAndMeasure(path);
    if (::close(opened.descriptor) != 0) {
        throw InOutError(inOutCodeOfErrno(errno));
    }
    return opened.measured;
}

std::int64_t PosixFileSystem::openForLength(const std::string& path) {
    return openForLengthWithStamp(path).length;
}

}  // namespace tavrel
