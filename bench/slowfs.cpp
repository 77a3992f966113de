// tavrel_slowfs: a FUSE file system that mirrors a backing directory and answers every
// call only after a fixed latency, as a share at the far end of a slow link does.
//
//   tavrel_slowfs BACKING MOUNTPOINT [--latency-ms N] [--log FILE] [--ready-fd N]
//                 [--hung-fd N] [--switched-fd N] [--allow-other]
//
// It caches nothing: entries and attributes expire at once and files are opened for
// direct I/O, so every look-up, stat and open the kernel is asked for reaches it. It
// serves calls on as many threads as arrive at once, so calls made in parallel overlap.
// Every call on a path under the top-level directory "hung" blocks until the file system
// is told to end (SIGTERM, SIGINT, SIGHUP or an unmount), as a dead share does; a signal
// to the caller does not free it. Each call is logged as "<ms since start> <call> <path>"
// when a log file is named. With --ready-fd it writes one byte to that descriptor once the
// file system is mounted, and closes it. With --hung-fd it writes one byte to that
// descriptor each time a call starts to hang (never blocking: a full pipe loses the
// byte, not the call), so a test knows a caller is held. SIGUSR1 revives "hung": calls that
// start after it answer as any other, while those already held stay held, as the calls of a
// share that answers again may stay stuck in its client; SIGUSR2 makes it hang again; with
// --switched-fd it writes one byte to that descriptor once either switch is made. With
// --allow-other every user may use it, not only the one who mounted it (a service's own
// user, say). A file whose name begins with "errno-N" (N a decimal number, then the end of
// the name or a dot) is found and stat'ed as its backing file is, but its open answers the
// error N, as a share failing that way does. It runs in the foreground until it is ended.

#define FUSE_USE_VERSION 312

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fuse_lowlevel.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "platform/posix/file_descriptor.h"

namespace {

using tavrel::FileDescriptor;

using Clock = std::chrono::steady_clock;

// Set by SIGUSR1: "hung" answers from now on; cleared by SIGUSR2. Read by every thread
// of the file system, so an atomic (lock-free, and so safe to set in a handler).
std::atomic<int> g_revived{0};
// Where the handler says, with one byte, that the switch has been made (--switched-fd):
// a signal is only queued when kill returns, and another thread may take a call first.
int g_switchedFd = -1;

void revive(int signal) {
    g_revived.store(signal == SIGUSR1 ? 1 : 0);
    if (g_switchedFd >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(g_switchedFd, &byte, 1);
    }
}

struct Options {
    std::string backing;
    std::string mountpoint;
    std::chrono::milliseconds latency{200};
    std::string logFile;
    int readyFd = -1;
    int hungFd = -1;
    bool allowOther = false;
};

// The directory entries of one open directory, read whole when it is opened.
struct DirHandle {
    struct Entry {
        std::string name;
        struct stat st;
    };
    std::vector<Entry> entries;
};

class SlowFs {
public:
    explicit SlowFs(Options options) : m_options(std::move(options)), m_start(Clock::now()) {
        m_nodes[FUSE_ROOT_ID] = Node{"", 1};
        m_inodes[""] = FUSE_ROOT_ID;
        if (!m_options.logFile.empty()) {
            m_logFd.reset(
                ::open(m_options.logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
            if (!m_logFd.isOpen()) {
                std::perror(m_options.logFile.c_str());
                std::exit(1);
            }
        }
    }
    void setChannel(fuse_session* channel) { m_channel = channel; }

    // The path of a node relative to the mount, "" for the root, "/dir/file" below it.
    std::string pathOf(fuse_ino_t ino) {
        std::lock_guard lock(m_mutex);
        const auto it = m_nodes.find(ino);
        return it == m_nodes.end() ? std::string() : it->second.path;
    }
    std::string backingPath(const std::string& path) const { return m_options.backing + path; }

    // Counts one more kernel reference to the node of the path and returns its number.
    fuse_ino_t remember(const std::string& path) {
        std::lock_guard lock(m_mutex);
        const auto it = m_inodes.find(path);
        if (it != m_inodes.end()) {
            ++m_nodes[it->second].lookups;
            return it->second;
        }
        const fuse_ino_t ino = m_nextIno++;
        m_inodes[path] = ino;
        m_nodes[ino] = Node{path, 1};
        return ino;
    }
    void forget(fuse_ino_t ino, std::uint64_t count) {
        std::lock_guard lock(m_mutex);
        const auto it = m_nodes.find(ino);
        if (it == m_nodes.end() || ino == FUSE_ROOT_ID) {
            return;
        }
        if (it->second.lookups <= count) {
            m_inodes.erase(it->second.path);
            m_nodes.erase(it);
        } else {
            it->second.lookups -= count;
        }
    }

    // Every answered call passes here first: it is logged, a call under "hung" waits
    // until the file system ends (false then), any other waits the latency (true).
    bool arrive(const char* call, const std::string& path) {
        log(call, path);
        if (isHung(path) && g_revived.load() == 0) {
            if (m_options.hungFd >= 0) {
                const char held = 1;
                [[maybe_unused]] const ssize_t written = ::write(m_options.hungFd, &held, 1);
            }
            while (!fuse_session_exited(m_channel)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            return false;
        }
        std::this_thread::sleep_for(m_options.latency);
        return true;
    }

private:
    struct Node {
        std::string path;
        std::uint64_t lookups = 0;
    };

    static bool isHung(const std::string& path) {
        static const std::string top = "/hung";
        return path.compare(0, top.size(), top) == 0 &&
               (path.size() == top.size() || path[top.size()] == '/');
    }

    void log(const char* call, const std::string& path) {
        if (!m_logFd.isOpen()) {
            return;
        }
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_start).count();
        const std::string line =
            std::to_string(ms) + ' ' + call + ' ' + (path.empty() ? "/" : path) + '\n';
        // One write per line on an append-only file, so lines of parallel calls never mix.
        if (::write(m_logFd.get(), line.data(), line.size()) < 0) {
            std::perror("log");
        }
    }

    Options m_options;
    Clock::time_point m_start;
    fuse_session* m_channel = nullptr;
    FileDescriptor m_logFd;
    std::mutex m_mutex;
    std::unordered_map<fuse_ino_t, Node> m_nodes;
    std::unordered_map<std::string, fuse_ino_t> m_inodes;
    fuse_ino_t m_nextIno = FUSE_ROOT_ID + 1;
};

// The error a file's name tells its calls to answer ("errno-5.dbf" with the prefix
// "errno-" gives 5), 0 for none.
int chosenErrno(const std::string& path, const std::string& prefix) {
    const std::string name = path.substr(path.rfind('/') + 1);
    if (name.compare(0, prefix.size(), prefix) != 0) {
        return 0;
    }
    int error = 0;
    std::size_t i = prefix.size();
    for (; i < name.size() && name[i] >= '0' && name[i] <= '9' && error < 100000; ++i) {
        error = error * 10 + (name[i] - '0');
    }
    if (i == prefix.size() || (i < name.size() && name[i] != '.')) {
        return 0;
    }
    return error;
}

SlowFs& fs(fuse_req_t req) {
    return *static_cast<SlowFs*>(fuse_req_userdata(req));
}

// Waits as the call's path demands; a call under "hung" is answered only when the file
// system ends, with an error, and false tells the caller it has been answered.
bool arrive(fuse_req_t req, const char* call, const std::string& path) {
    if (fs(req).arrive(call, path)) {
        return true;
    }
    fuse_reply_err(req, EIO);
    return false;
}

fuse_entry_param entryOf(fuse_ino_t ino, struct stat st) {
    fuse_entry_param e{};
    st.st_ino = ino;
    e.ino = ino;
    e.attr = st;
    e.attr_timeout = 0;
    e.entry_timeout = 0;
    return e;
}

void slowInit(void*, fuse_conn_info* conn) {
    // Look-ups in one directory run in parallel, as on a share; directory listings
    // carry no attributes, so nothing is learnt without a look-up of its own.
    if (conn->capable & FUSE_CAP_PARALLEL_DIROPS) {
        conn->want |= FUSE_CAP_PARALLEL_DIROPS;
    }
    conn->want &= ~(FUSE_CAP_READDIRPLUS | FUSE_CAP_READDIRPLUS_AUTO | FUSE_CAP_WRITEBACK_CACHE |
                    FUSE_CAP_AUTO_INVAL_DATA);
    conn->max_background = 64;
}

void slowLookup(fuse_req_t req, fuse_ino_t parent, const char* name) {
    const std::string path = fs(req).pathOf(parent) + '/' + name;
    if (!arrive(req, "lookup", path)) {
        return;
    }
    struct stat st {};
    if (::lstat(fs(req).backingPath(path).c_str(), &st) != 0) {
        fuse_reply_err(req, errno);
        return;
    }
    const fuse_entry_param e = entryOf(fs(req).remember(path), st);
    if (fuse_reply_entry(req, &e) != 0) {
        fs(req).forget(e.ino, 1);
    }
}

void slowForget(fuse_req_t req, fuse_ino_t ino, std::uint64_t nlookup) {
    // A notice without an answer: nothing waits for it, so it takes no time.
    fs(req).forget(ino, nlookup);
    fuse_reply_none(req);
}

void slowForgetMulti(fuse_req_t req, std::size_t count, fuse_forget_data* forgets) {
    for (std::size_t i = 0; i < count; ++i) {
        fs(req).forget(forgets[i].ino, forgets[i].nlookup);
    }
    fuse_reply_none(req);
}

void slowGetattr(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi) {
    const std::string path = fs(req).pathOf(ino);
    if (!arrive(req, "getattr", path)) {
        return;
    }
    struct stat st {};
    const int rc = fi ? ::fstat(static_cast<int>(fi->fh), &st)
                      : ::lstat(fs(req).backingPath(path).c_str(), &st);
    if (rc != 0) {
        fuse_reply_err(req, errno);
        return;
    }
    st.st_ino = ino;
    fuse_reply_attr(req, &st, 0);
}

void slowAccess(fuse_req_t req, fuse_ino_t ino, int mask) {
    const std::string path = fs(req).pathOf(ino);
    if (!arrive(req, "access", path)) {
        return;
    }
    fuse_reply_err(req, ::access(fs(req).backingPath(path).c_str(), mask) == 0 ? 0 : errno);
}

void slowReadlink(fuse_req_t req, fuse_ino_t ino) {
    const std::string path = fs(req).pathOf(ino);
    if (!arrive(req, "readlink", path)) {
        return;
    }
    char target[PATH_MAX + 1];
    const ssize_t n = ::readlink(fs(req).backingPath(path).c_str(), target, PATH_MAX);
    if (n < 0) {
        fuse_reply_err(req, errno);
        return;
    }
    target[n] = '\0';
    fuse_reply_readlink(req, target);
}

void slowOpen(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi) {
    const std::string path = fs(req).pathOf(ino);
    if (!arrive(req, "open", path)) {
        return;
    }
    if (const int chosen = chosenErrno(path, "errno-"); chosen != 0) {
        fuse_reply_err(req, chosen);
        return;
    }
    FileDescriptor fd(
        ::open(fs(req).backingPath(path).c_str(), (fi->flags & ~O_NOFOLLOW) | O_CLOEXEC));
    if (!fd.isOpen()) {
        fuse_reply_err(req, errno);
        return;
    }
    fi->fh = static_cast<std::uint64_t>(fd.get());
    // No page cache: every read goes to the file system.
    fi->direct_io = 1;
    fi->keep_cache = 0;
    if (fuse_reply_open(req, fi) == 0) {
        fd.release();  // the kernel holds it now, until slowRelease
    }
}

void slowRead(fuse_req_t req, fuse_ino_t ino, std::size_t size, off_t off, fuse_file_info* fi) {
    if (!arrive(req, "read", fs(req).pathOf(ino))) {
        return;
    }
    std::vector<char> buffer(size);
    const ssize_t n = ::pread(static_cast<int>(fi->fh), buffer.data(), size, off);
    if (n < 0) {
        fuse_reply_err(req, errno);
        return;
    }
    fuse_reply_buf(req, buffer.data(), static_cast<std::size_t>(n));
}

void slowWrite(fuse_req_t req, fuse_ino_t ino, const char* data, std::size_t size, off_t off,
               fuse_file_info* fi) {
    if (!arrive(req, "write", fs(req).pathOf(ino))) {
        return;
    }
    const ssize_t n = ::pwrite(static_cast<int>(fi->fh), data, size, off);
    if (n < 0) {
        fuse_reply_err(req, errno);
        return;
    }
    fuse_reply_write(req, static_cast<std::size_t>(n));
}

void slowFlush(fuse_req_t req, fuse_ino_t ino, fuse_file_info*) {
    if (!arrive(req, "flush", fs(req).pathOf(ino))) {
        return;
    }
    fuse_reply_err(req, 0);
}

void slowRelease(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi) {
    const bool answered = fs(req).arrive("release", fs(req).pathOf(ino));
    FileDescriptor(static_cast<int>(fi->fh)).reset();
    fuse_reply_err(req, answered ? 0 : EIO);
}

void slowFsync(fuse_req_t req, fuse_ino_t ino, int datasync, fuse_file_info* fi) {
    if (!arrive(req, "fsync", fs(req).pathOf(ino))) {
        return;
    }
    const int fd = static_cast<int>(fi->fh);
    fuse_reply_err(req, (datasync ? ::fdatasync(fd) : ::fsync(fd)) == 0 ? 0 : errno);
}

void slowOpendir(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi) {
    const std::string path = fs(req).pathOf(ino);
    if (!arrive(req, "opendir", path)) {
        return;
    }
    const std::string dirPath = fs(req).backingPath(path);
    DIR* dir = ::opendir(dirPath.empty() ? "/" : dirPath.c_str());
    if (!dir) {
        fuse_reply_err(req, errno);
        return;
    }
    auto* handle = new DirHandle;
    while (const dirent* entry = ::readdir(dir)) {
        DirHandle::Entry e{entry->d_name, {}};
        e.st.st_ino = entry->d_ino;
        e.st.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
        handle->entries.push_back(std::move(e));
    }
    ::closedir(dir);
    fi->fh = reinterpret_cast<std::uint64_t>(handle);
    fi->cache_readdir = 0;
    fi->keep_cache = 0;
    if (fuse_reply_open(req, fi) != 0) {
        delete handle;
    }
}

void slowReaddir(fuse_req_t req, fuse_ino_t ino, std::size_t size, off_t off, fuse_file_info* fi) {
    if (!arrive(req, "readdir", fs(req).pathOf(ino))) {
        return;
    }
    // NOLINTNEXTLINE(performance-no-int-to-ptr): FUSE keeps the handle in an integer
    const auto* handle = reinterpret_cast<DirHandle*>(fi->fh);
    std::vector<char> buffer(size);
    std::size_t used = 0;
    for (auto i = static_cast<std::size_t>(off); i < handle->entries.size(); ++i) {
        const auto& e = handle->entries[i];
        const std::size_t len = fuse_add_direntry(req, buffer.data() + used, size - used,
                                                  e.name.c_str(), &e.st, static_cast<off_t>(i + 1));
        if (len > size - used) {
            break;
        }
        used += len;
    }
    fuse_reply_buf(req, buffer.data(), used);
}

void slowReleasedir(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi) {
    const bool answered = fs(req).arrive("releasedir", fs(req).pathOf(ino));
    delete reinterpret_cast<DirHandle*>(fi->fh);  // NOLINT(performance-no-int-to-ptr): as above
    fuse_reply_err(req, answered ? 0 : EIO);
}

void slowStatfs(fuse_req_t req, fuse_ino_t ino) {
    const std::string path = fs(req).pathOf(ino);
    if (!arrive(req, "statfs", path)) {
        return;
    }
    struct statvfs st {};
    const std::string root = fs(req).backingPath(path);
    if (::statvfs(root.empty() ? "/" : root.c_str(), &st) != 0) {
        fuse_reply_err(req, errno);
        return;
    }
    fuse_reply_statfs(req, &st);
}

int usage(const char* program) {
    std::fprintf(
        stderr,
        "usage: %s BACKING MOUNTPOINT [--latency-ms N] [--log FILE] [--ready-fd N] [--hung-fd N]"
        " [--switched-fd N] [--allow-other]\n",
        program);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--latency-ms" && i + 1 < argc) {
            options.latency = std::chrono::milliseconds(std::strtol(argv[++i], nullptr, 10));
        } else if (arg == "--log" && i + 1 < argc) {
            options.logFile = argv[++i];
        } else if (arg == "--ready-fd" && i + 1 < argc) {
            options.readyFd = static_cast<int>(std::strtol(argv[++i], nullptr, 10));
        } else if (arg == "--hung-fd" && i + 1 < argc) {
            options.hungFd = static_cast<int>(std::strtol(argv[++i], nullptr, 10));
            // Never blocks a call of the file system on a reader that is not there.
            ::fcntl(options.hungFd, F_SETFL, ::fcntl(options.hungFd, F_GETFL) | O_NONBLOCK);
        } else if (arg == "--switched-fd" && i + 1 < argc) {
            g_switchedFd = static_cast<int>(std::strtol(argv[++i], nullptr, 10));
            ::fcntl(g_switchedFd, F_SETFL, ::fcntl(g_switchedFd, F_GETFL) | O_NONBLOCK);
        } else if (arg == "--allow-other") {
            options.allowOther = true;
        } else if (!arg.empty() && arg[0] == '-') {
            return usage(argv[0]);
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 2) {
        return usage(argv[0]);
    }
    char* backing = ::realpath(positional[0].c_str(), nullptr);
    if (!backing) {
        std::perror(positional[0].c_str());
        return 1;
    }
    options.backing = backing;
    std::free(backing);
    if (options.backing == "/") {
        options.backing.clear();
    }
    options.mountpoint = positional[1];

    fuse_lowlevel_ops ops{};
    ops.init = slowInit;
    ops.lookup = slowLookup;
    ops.forget = slowForget;
    ops.forget_multi = slowForgetMulti;
    ops.getattr = slowGetattr;
    ops.access = slowAccess;
    ops.readlink = slowReadlink;
    ops.open = slowOpen;
    ops.read = slowRead;
    ops.write = slowWrite;
    ops.flush = slowFlush;
    ops.release = slowRelease;
    ops.fsync = slowFsync;
    ops.opendir = slowOpendir;
    ops.readdir = slowReaddir;
    ops.releasedir = slowReleasedir;
    ops.statfs = slowStatfs;

    struct sigaction onRevive {};
    onRevive.sa_handler = revive;
    sigemptyset(&onRevive.sa_mask);
    onRevive.sa_flags = SA_RESTART;
    ::sigaction(SIGUSR1, &onRevive, nullptr);
    ::sigaction(SIGUSR2, &onRevive, nullptr);
    SlowFs slowFs(options);
    char arg0[] = "tavrel_slowfs";
    char optFlag[] = "-o";
    char optValue[] = "fsname=tavrel_slowfs,subtype=tavrel_slowfs";
    char optValueShared[] = "fsname=tavrel_slowfs,subtype=tavrel_slowfs,allow_other";
    char* fuseArgv[] = {arg0, optFlag, options.allowOther ? optValueShared : optValue, nullptr};
    fuse_args args = FUSE_ARGS_INIT(3, fuseArgv);
    fuse_session* channel = fuse_session_new(&args, &ops, sizeof(ops), &slowFs);
    if (!channel) {
        return 1;
    }
    slowFs.setChannel(channel);
    int rc = 1;
    if (fuse_set_signal_handlers(channel) == 0) {
        if (fuse_session_mount(channel, options.mountpoint.c_str()) == 0) {
            if (options.readyFd >= 0) {
                const FileDescriptor readyChannel(options.readyFd);
                const char ready = 1;
                [[maybe_unused]] const ssize_t written = ::write(readyChannel.get(), &ready, 1);
            }
            fuse_loop_config* config = fuse_loop_cfg_create();
            // Enough threads for every probe of a check run at once, hung ones included.
            fuse_loop_cfg_set_max_threads(config, 512);
            fuse_loop_cfg_set_idle_threads(config, 64);
            rc = fuse_session_loop_mt(channel, config);
            fuse_loop_cfg_destroy(config);
            fuse_session_unmount(channel);
        }
        fuse_remove_signal_handlers(channel);
    }
    fuse_session_destroy(channel);
    fuse_opt_free_args(&args);
    return rc == 0 ? 0 : 1;
}
