/*
 * Settles where lock files live, names the file system a path is on, and takes byte locks on the
 * files so named. The directory choice ends in a LockPlace that holds either an open descriptor or
 * a problem text. Separately, a path is folded to plain absolute text and matched against the
 * mount table to give a key. openLockFile joins the two, making a file named after key and slot in
 * that directory, and the descriptor it returns is what the locking functions work on. The one
 * state kept between calls is the cached mount table, shared by all threads behind its mutex.
 */
#include "prober/location_lock.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/posix/file_descriptor.h"
#include "platform/posix/native_path.h"

namespace tavrel::prober {

namespace {

// Falls back to the bare number when the lookup fails, which includes an entry too big for the
// 4096-byte buffer. The name points into that buffer, so the text is built before returning.
std::string userText(uid_t uid) {
    std::string text = "uid " + std::to_string(uid);
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(4096);
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
        return std::string("user ") + found->pw_name + " (" + text + ")";
    }
    return text;
}

std::string kindOf(mode_t mode) {
    if (S_ISLNK(mode)) {
        return "a symbolic link";
    }
    if (S_ISREG(mode)) {
        return "a file";
    }
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    return "not a directory";
}

// The mask keeps the permission, set-id and sticky bits, at most four octal digits, so eight
// characters are enough: a directory of mode 01777 gives "1777".
std::string modeText(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// The descriptor stays unopened and the problem is never empty, so a caller may test either one to
// tell a refusal from a usable place.
LockPlace refused(const std::string& path, const std::string& why, const std::string& fix) {
    LockPlace place;
    place.path = path;
    place.problem =
        "cannot keep the locks that stop a dead share from collecting stuck checks: " + path + " " +
        why + "; " + fix + ". No location is checked without them";
    return place;
}

// What stands at a place that was to be a directory of the user's alone, or nothing when it
// is one: `fd` is open on it when it is a directory.
std::string whatIsWrong(int fd, const std::string& path, uid_t euid, mode_t forbidden) {
    struct stat st {};
    if (fd < 0) {
        // Saved before anything else, as the lstat below may overwrite it. The caller must
        // therefore come here straight from the failed open.
        const int error = errno;
        if (::lstat(path.c_str(), &st) == 0) {
            return "is " + kindOf(st.st_mode) + " owned by " + userText(st.st_uid) +
                   ", not a directory of " + userText(euid);
        }
        return "cannot be opened (" + std::string(std::strerror(error)) + ")";
    }
    if (::fstat(fd, &st) != 0) {
        return "cannot be examined (" + std::string(std::strerror(errno)) + ")";
    }
    if (!S_ISDIR(st.st_mode)) {
        return "is " + kindOf(st.st_mode) + ", not a directory";
    }
    if (st.st_uid != euid) {
        return "belongs to " + userText(st.st_uid) + ", not to " + userText(euid);
    }
    // One forbidden bit is enough to refuse: with 022 a mode of 0775 fails (0775 & 022 is 020)
    // while 0755 passes; with 077 both fail.
    if ((st.st_mode & forbidden) != 0) {
        return "may be used by others (mode " + modeText(st.st_mode) + ")";
    }
    return {};
}

// Opens a directory that must be the user's alone; `make` makes it (0700) when missing,
// relative to `parent` (a descriptor) or as an absolute path (AT_FDCWD).
LockPlace openOwnDirectory(int parent, const std::string& name, const std::string& path, uid_t euid,
                           bool make, mode_t forbidden, const std::string& fix) {
    // An entry that exists already is no error here, since another prober may have just made it;
    // the checks on the opened descriptor decide whether it will do.
    if (make && ::mkdirat(parent, name.c_str(), 0700) != 0 && errno != EEXIST) {
        return refused(path, "cannot be made (" + std::string(std::strerror(errno)) + ")", fix);
    }
    // Opened first and examined through the descriptor, so what is checked is the very directory
    // the locks will go into, even if the name is changed meanwhile. A link as the last component
    // makes the open fail.
    FileDescriptor fd(
        ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    const std::string wrong = whatIsWrong(fd.get(), path, euid, forbidden);
    if (!wrong.empty()) {
        return refused(path, wrong, fix);
    }
    LockPlace place;
    place.descriptor = std::move(fd);
    place.path = path;
    return place;
}

// The fix for a place in a directory that others share: only root may clear another
// user's entry there.
std::string fixInShared(const std::string& path, uid_t euid) {
    return euid == 0 ? "remove " + path
                     : "remove " + path + " as root, or ask the administrator to";
}

// The hash becomes part of a lock file's name, so it must come out the same in every process that
// shares the directory. Taking bytes as unsigned keeps those above 127 from being sign-extended
// into the upper bits.
std::uint64_t fnv1a(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

// A mountinfo field with its octal escapes (\040 for a space, and so on) decoded.
std::string unescaped(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // A first digit of at most 3 keeps the value within one byte (\377 is 255). For \040 the
        // sum is 0 * 64 + 4 * 8 + 0 = 32, a space. A backslash without three such digits after it
        // is copied as it is.
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' &&
            field[i + 1] <= '3' && field[i + 2] >= '0' && field[i + 2] <= '7' &&
            field[i + 3] >= '0' && field[i + 3] <= '7') {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                     (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// Whether the mount point holds the folded path (by whole components).
bool holds(const std::string& mountPoint, const std::string& path) {
    if (mountPoint == "/") {
        return true;
    }
    // The character after the prefix must end a component: "/mnt/a" holds "/mnt/a" and "/mnt/a/x"
    // but not "/mnt/ab". The root is handled above because its own slash would break this test.
    return path.compare(0, mountPoint.size(), mountPoint) == 0 &&
           (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

// This process's mount table, read again when the kernel says it changed.
class MountTable {
public:
    std::string text() {
        // Held through the poll and the read, as threads share both the descriptor's file position
        // and the cached text. The caller gets a copy to parse outside the lock.
        std::lock_guard lock(m_mutex);
        if (m_fd < 0) {
            m_fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
            if (m_fd < 0) {
                // The descriptor stays -1, so the next call tries the open again.
                return {};
            }
            // The first poll would report a change that is none.
            pollfd p{m_fd, POLLPRI, 0};
            ::poll(&p, 1, 0);
            // Read after the poll, not before: a mount made in between is then still reported by
            // the next poll, where the opposite order would swallow it and keep old text.
            m_text = readAll();
            return m_text;
        }
        pollfd p{m_fd, POLLPRI, 0};
        if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLPRI | POLLERR)) != 0) {
            m_text = readAll();
        }
        return m_text;
    }

private:
    std::string readAll() const {
        std::string text;
        char chunk[16384];
        // The descriptor is kept open between calls, so each reading has to start again from the
        // beginning.
        if (::lseek(m_fd, 0, SEEK_SET) != 0) {
            return text;
        }
        for (;;) {
            const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            text.append(chunk, static_cast<std::size_t>(n));
        }
        return text;
    }

    std::mutex m_mutex;
    int m_fd = -1;
    std::string m_text;
};

// The table is static so that all calls share one descriptor and one cached text. An empty text,
// or one with no mount that holds the path, leads to the hashed name.
std::string lockKeyOfFolded(const std::string& folded) {
    static MountTable table;
    if (const auto key = fileSystemKeyIn(table.text(), folded)) {
        return *key;
    }
    // No mount table (no /proc): one lock per spelling of the folded path.
    char name[32];
    std::snprintf(name, sizeof name, "path-%016llx",
                  static_cast<unsigned long long>(fnv1a(folded)));
    return name;
}

// Locks one byte without waiting; false covers a conflicting lock and any other failure alike. The
// braces also zero l_pid, which the kernel demands for open file description locks.
bool setLock(int fd, short type, off_t byte) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

}  // namespace

LockPlace chooseLockPlace(const LockPlaceInputs& in) {
    const uid_t euid = in.euid;
    // 1. The unit's own runtime directory: systemd made it for this user.
    std::string runtime = in.runtimeDirectory.substr(0, in.runtimeDirectory.find(':'));
    if (!runtime.empty() && runtime[0] == '/') {
        // Only writing by others is forbidden here (022), since systemd makes runtime directories
        // with mode 0755 by default. It is not made when missing.
        return openOwnDirectory(AT_FDCWD, runtime, runtime, euid, false, 022,
                                "check the unit's RuntimeDirectory= and User= settings");
    }
    // 2. The package's directory under /run, the same for every run of the machine.
    struct stat st {};
    // lstat does not follow a link, so a link at this path counts as present and is refused below
    // instead of being passed over for the next place.
    if (::lstat(in.packageRun.c_str(), &st) == 0) {
        const std::string adminFix =
            "ask the administrator to remove it and run systemd-tmpfiles --create tavrel.conf";
        const FileDescriptor base(
            ::open(in.packageRun.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat baseSt {};
        std::string wrong;
        if (!base.isOpen() || ::fstat(base.get(), &baseSt) != 0) {
            // Described from the lstat result, because baseSt holds nothing when the open failed.
            wrong = "is " + kindOf(st.st_mode) + " owned by " + userText(st.st_uid) +
                    ", not the directory the package makes";
        } else if (baseSt.st_uid != 0) {
            wrong = "belongs to " + userText(baseSt.st_uid) + ", not to root";
        } else if ((baseSt.st_mode & 022) != 0 && (baseSt.st_mode & S_ISVTX) == 0) {
            // Users make their own entries in this directory, so it may be writable by all, but
            // the sticky bit must then keep them from removing or renaming each other's: 01777
            // passes, 0777 is refused.
            wrong = "may be written by others without the sticky bit (mode " +
                    modeText(baseSt.st_mode) + ")";
        }
        if (!wrong.empty()) {
            return refused(in.packageRun, wrong, adminFix);
        }
        const std::string name = std::to_string(euid);
        // Made relative to the descriptor just examined, not by the full path, which serves only
        // for messages. User 1000 gets "1000" in the package's directory.
        return openOwnDirectory(base.get(), name, in.packageRun + "/" + name, euid, true, 077,
                                fixInShared(in.packageRun + "/" + name, euid));
    }
    // 3. The user's runtime directory, where the package is not installed.
    if (!in.xdgRuntimeDir.empty() && in.xdgRuntimeDir[0] == '/') {
        LockPlace own = openOwnDirectory(AT_FDCWD, in.xdgRuntimeDir, in.xdgRuntimeDir, euid, false,
                                         077, "unset XDG_RUNTIME_DIR or set it to this user's own");
        // The refusal is returned as it stands, with its own path and fix; without an open parent
        // the next step has nothing to work in.
        if (!own.descriptor.isOpen()) {
            return own;
        }
        // The user's runtime directory is closed once its own directory is open in it.
        return openOwnDirectory(own.descriptor.get(), "tavrel", in.xdgRuntimeDir + "/tavrel", euid,
                                true, 077, "remove it");
    }
    // 4. A directory of the user's own under /tmp.
    const std::string path = in.tmp + "/tavrel-" + std::to_string(euid);
    return openOwnDirectory(AT_FDCWD, path, path, euid, true, 077, fixInShared(path, euid));
}

// An unset variable leaves its input empty, which chooseLockPlace takes as "does not apply". The
// effective user is used because files this process makes belong to it.
LockPlace openLockPlace() {
    LockPlaceInputs inputs;
    if (const char* runtime = std::getenv("RUNTIME_DIRECTORY")) {
        inputs.runtimeDirectory = runtime;
    }
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR")) {
        inputs.xdgRuntimeDir = xdg;
    }
    inputs.euid = ::geteuid();
    return chooseLockPlace(inputs);
}

std::string foldPath(const std::string& path) {
    std::string whole = path;
    if (whole.empty() || whole[0] != '/') {
        char cwd[4096];
        // A working directory that cannot be had counts as the root. The doubled slash this may
        // give disappears in the folding.
        whole = std::string(::getcwd(cwd, sizeof cwd) ? cwd : "/") + "/" + whole;
    }
    std::vector<std::string> parts;
    std::size_t at = 0;
    // Empty parts and "." are dropped and ".." removes the part before it, or nothing at the root:
    // "/a//b/../c/" leaves "a" and "c", so "/a/c". Links are not resolved, as touching the file
    // system here could hang on a dead share.
    while (at <= whole.size()) {
        const std::size_t end = std::min(whole.find('/', at), whole.size());
        const std::string part = whole.substr(at, end - at);
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    std::string folded;
    for (const auto& part : parts) {
        folded += "/" + part;
    }
    return folded.empty() ? std::string("/") : folded;
}

std::optional<std::string> fileSystemKeyIn(const std::string& mountTable,
                                           const std::string& foldedPath) {
    std::optional<std::string> best;
    std::size_t bestLength = 0;
    std::size_t at = 0;
    while (at < mountTable.size()) {
        std::size_t end = mountTable.find('\n', at);
        if (end == std::string::npos) {
            end = mountTable.size();
        }
        // id parent major:minor root mount-point ...
        std::vector<std::string> fields;
        std::size_t f = at;
        while (fields.size() < 5 && f < end) {
            const std::size_t space = std::min(mountTable.find(' ', f), end);
            fields.push_back(mountTable.substr(f, space - f));
            f = space + 1;
        }
        at = end + 1;
        if (fields.size() < 5) {
            continue;
        }
        const std::string mountPoint = unescaped(fields[4]);
        const std::string& device = fields[2];
        const std::size_t colon = device.find(':');
        if (colon == std::string::npos || mountPoint.empty() || mountPoint[0] != '/' ||
            !holds(mountPoint, foldedPath)) {
            continue;
        }
        // The longest mount point wins; of equal ones the later, which is mounted on top.
        if (!best || mountPoint.size() >= bestLength) {
            // For "/home/x", a mount at "/" (length 1) is replaced by one at "/home" (length 5),
            // whichever order they come in.
            best = "fs-" + device.substr(0, colon) + "-" + device.substr(colon + 1);
            bestLength = mountPoint.size();
        }
    }
    return best;
}

std::string lockKeyOfDirectory(const std::string& path) {
    return lockKeyOfFolded(foldPath(nativeSpelling(path).path));
}

std::string lockKeyOfFile(const std::string& path) {
    std::string folded = foldPath(nativeSpelling(path).path);
    const auto slash = folded.rfind('/');
    // A folded path always starts with a slash, so rfind finds one: "/a/f" gives "/a", and "/f"
    // gives the root instead of an empty text.
    folded = slash == 0 ? std::string("/") : folded.substr(0, slash);
    return lockKeyOfFolded(folded);
}

int openLockFile(int directory, const std::string& key, int slot) {
    if (directory < 0) {
        return -1;
    }
    const std::string name = key + "-" + std::to_string(slot) + ".lock";
    // Opened for writing because a write lock needs it, and non-blocking so that a FIFO or device
    // under this name cannot hold up the open before the type check refuses it.
    FileDescriptor fd(::openat(directory, name.c_str(),
                               O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    struct stat st {};
    if (!fd.isOpen() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::geteuid()) {
        return -1;
    }
    // Ownership passes to the caller, whose locks last as long as the descriptor stays open; on
    // the failure path above the descriptor is closed here.
    return fd.release();
}

bool tryLockHolder(int lockFile) {
    return setLock(lockFile, F_WRLCK, 0);
}

void markStuck(int lockFile, bool stuck) {
    setLock(lockFile, stuck ? F_WRLCK : F_UNLCK, 1);
}

bool markedStuckByOther(int lockFile) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 1;
    lock.l_len = 1;
    // The kernel sets l_type to F_UNLCK when a write lock could be placed, and locks of this same
    // open file description never conflict, so a prober does not see its own mark. A failed query
    // counts as not stuck.
    return ::fcntl(lockFile, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

}  // namespace tavrel::prober
