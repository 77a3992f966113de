/*
 * Works out which location a path belongs to and opens the lock file that stands for it. A caller
 * takes the location from one of the locationOf functions and the descriptor from
 * openLockDirectory, then gives both to openLockFile. The returned descriptors belong to the
 * caller.
 */
#include "prober/location_lock.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/native_path.h"

namespace tavrel::prober {

namespace {

std::string withoutTrailingSlashes(std::string path) {
    // Stops at one character, so the root stays "/".
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// Opens a directory of the user's own, making it when missing.
int openPrivateDirectory(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return -1;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    // Checks the opened descriptor, not the path, so the directory examined is the one used.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 077) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Probers meet on the same file only if they compute the same hash, so changing it would split
// their locks.
std::uint64_t fnv1a(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

}  // namespace

std::string locationOfDirectory(const std::string& path) {
    return withoutTrailingSlashes(toNativePath(path));
}

std::string locationOfFile(const std::string& path) {
    const std::string native = withoutTrailingSlashes(toNativePath(path));
    const auto slash = native.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    // "/a/b" gives "/a", and "/b" gives "/".
    return slash == 0 ? std::string("/") : withoutTrailingSlashes(native.substr(0, slash));
}

int openLockDirectory() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
        const int fd = openPrivateDirectory(std::string(runtime) + "/tavrel");
        if (fd >= 0) {
            return fd;
        }
    }
    // Also reached when the runtime directory is set but its subdirectory was refused.
    return openPrivateDirectory("/tmp/tavrel-" + std::to_string(::geteuid()));
}

int openLockFile(int directory, const std::string& location) {
    if (directory < 0) {
        return -1;
    }
    char name[40];
    std::snprintf(name, sizeof name, "location-%016llx.lock",
                  static_cast<unsigned long long>(fnv1a(location)));
    return ::openat(directory, name, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
}

}  // namespace tavrel::prober
