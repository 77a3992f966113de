/*
 * Runs a FUSE server program as a child process, and gives tests the means to find other processes
 * and wait for them to end. The constructor hands the child two pipes: one byte on the first says
 * it is mounted, and the second, kept for the object's life, is what waitForHungCall reads. end()
 * stops and reaps the child and may be called early; the destructor calls it again before closing
 * the pipe. The free functions stand apart: processesWith searches /proc, and its result can go to
 * waitUntilAtMost.
 */
#include "tests/prober/dead_share.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "check/slots.h"
#include "platform/sqlite/sqlite_registry.h"
#include "settings/settings_store.h"

extern char** environ;

namespace tavrel::testing {

namespace fs = std::filesystem;

namespace {

// Calls the kernel directly with no flags; gives -1 on failure, for instance when the process is
// already gone.
int openPidFd(pid_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

}  // namespace

DeadShare::DeadShare(const fs::path& program, const fs::path& backing, const fs::path& mountPoint)
    : m_mountPoint(mountPoint) {
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        m_problem = "no usable /dev/fuse here, so no FUSE file system can be mounted";
        return;
    }
    fs::create_directories(backing / "hung");
    fs::create_directories(mountPoint);
    int ready[2];
    int hung[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) {
        m_problem = std::strerror(errno);
        return;
    }
    if (::pipe2(hung, O_CLOEXEC) != 0) {
        m_problem = std::strerror(errno);
        ::close(ready[0]);
        ::close(ready[1]);
        return;
    }
    // Stored before anything else can fail, so the later early returns leave this end to the
    // destructor.
    m_hungCalls = hung[0];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made by dup2 stay open across exec, while the O_CLOEXEC originals close there, so
    // the server sees the pipes as 9 and 10, the numbers passed in its arguments.
    posix_spawn_file_actions_adddup2(&actions, ready[1], 9);
    posix_spawn_file_actions_adddup2(&actions, hung[1], 10);
    const std::string programText = program.string();
    std::vector<std::string> words = {programText,
                                      backing.string(),
                                      mountPoint.string(),
                                      "--latency-ms",
                                      "0",
                                      "--ready-fd",
                                      "9",
                                      "--hung-fd",
                                      "10"};
    // These pointers lead into the strings of words, which must stay unchanged until the spawn has
    // returned.
    std::vector<char*> argv;
    for (auto& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const int spawned =
        ::posix_spawn(&m_server, programText.c_str(), &actions, nullptr, argv.data(), environ);
    // Once the parent's write ends are closed below, an exiting server leaves no writer on the
    // ready pipe, and the read sees its end instead of waiting out the timeout.
    posix_spawn_file_actions_destroy(&actions);
    ::close(ready[1]);
    ::close(hung[1]);
    if (spawned != 0) {
        ::close(ready[0]);
        // posix_spawn returns its error number rather than setting errno. The -1 makes end() do
        // nothing, as there is no child to stop.
        m_server = -1;
        m_problem = "cannot start " + programText + ": " + std::strerror(spawned);
        return;
    }
    // The server says when it is mounted; a server that fails closes the pipe unsaid.
    pollfd waitFor{ready[0], POLLIN, 0};
    char byte = 0;
    // A hang-up also makes poll return 1, so only a byte actually read counts as mounted.
    const bool mounted = ::poll(&waitFor, 1, 30000) == 1 && ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    if (!mounted) {
        m_problem = "the FUSE file system could not be mounted at " + mountPoint.string();
        end();
    }
}

DeadShare::~DeadShare() {
    end();
    if (m_hungCalls >= 0) {
        ::close(m_hungCalls);
    }
}

bool DeadShare::waitForHungCall(int timeoutMs) {
    if (m_hungCalls < 0) {
        return false;
    }
    pollfd waitFor{m_hungCalls, POLLIN, 0};
    char byte = 0;
    // Takes a single byte per wait: two calls that hung before the first wait satisfy two waits.
    return ::poll(&waitFor, 1, timeoutMs) == 1 && ::read(m_hungCalls, &byte, 1) == 1;
}

void DeadShare::end() {
    // Makes a second call harmless, and keeps kill from getting 0 or -1, which would signal the
    // caller's process group or every process it may signal.
    if (m_server <= 0) {
        return;
    }
    ::kill(m_server, SIGTERM);
    int status = 0;
    while (::waitpid(m_server, &status, 0) < 0 && errno == EINTR) {
    }
    m_server = -1;
}

void writeTwoLocationSettings(const fs::path& store, const std::string& first,
                              const std::string& second) {
    fs::create_directories(store.parent_path());
    SqliteRegistry registry(store);
    SettingsStore settings(registry);
    SettingsKey key = settings.open();
    // A failed ASSERT returns from this function only; the calling test goes on.
    ASSERT_TRUE(key.isOpen());
    key.writeString("FileName", "/pstudent.dbf");
    key.writeString("FileName2", "/courses.dbf");
    key.writeString("FileName3", "/grades.dbf");
    for (int slot = 1; slot <= kLocationSlotCount; ++slot) {
        key.writeString(SlotTable::pathSetting(slot), slot == 1 ? first : second);
        key.writeString(SlotTable::visibilitySetting(slot), slot <= 2 ? "True" : "False");
    }
    for (int f = 1; f <= kFileSlotCount; ++f) {
        key.writeString(SlotTable::columnSwitchSetting(f), "true");
    }
    key.writeInteger("NumDayTooOld", 2);
}

std::vector<pid_t> processesWith(const std::string& program, const std::string& environmentEntry) {
    std::vector<pid_t> found;
    DIR* proc = ::opendir("/proc");
    if (!proc) {
        return found;
    }
    while (const dirent* entry = ::readdir(proc)) {
        // Names that are not numbers, such as "self", give 0 and are skipped.
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0) {
            continue;
        }
        const std::string base = std::string("/proc/") + entry->d_name;
        // With an error code, a process that has ended or may not be inspected is skipped instead
        // of throwing.
        std::error_code error;
        const fs::path exe = fs::read_symlink(base + "/exe", error);
        if (error || exe.filename() != program) {
            continue;
        }
        std::ifstream in(base + "/environ", std::ios::binary);
        const std::string environment((std::istreambuf_iterator<char>(in)), {});
        // Entries are separated by NUL bytes and compared whole. In "A=1\0B=2\0" the first runs
        // from 0 to 3 and the next starts at 4, so "B=2" matches but "B=" does not.
        std::size_t at = 0;
        while (at < environment.size()) {
            const std::size_t end = environment.find('\0', at);
            if (environment.compare(at, end - at, environmentEntry) == 0) {
                found.push_back(pid);
                break;
            }
            at = end == std::string::npos ? environment.size() : end + 1;
        }
    }
    ::closedir(proc);
    return found;
}

std::vector<pid_t> waitUntilAtMost(const std::vector<pid_t>& processes, std::size_t left,
                                   int timeoutMs) {
    std::vector<pid_t> running;
    std::vector<pollfd> fds;
    for (const pid_t pid : processes) {
        // A pidfd becomes readable when its process ends, even if that is no child of ours. A
        // process for which none can be opened is counted as no longer running.
        const int fd = openPidFd(pid);
        if (fd >= 0) {
            running.push_back(pid);
            fds.push_back(pollfd{fd, POLLIN, 0});
        }
    }
    // One fixed end for the loop, so several rounds of poll share the timeout instead of starting
    // it afresh.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (running.size() > left) {
        const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (rest.count() <= 0 ||
            ::poll(fds.data(), fds.size(), static_cast<int>(rest.count())) <= 0) {
            break;
        }
        // Goes backwards so that erasing does not shift entries still to be visited; both vectors
        // lose the same index, which keeps each descriptor beside its process.
        for (std::size_t i = fds.size(); i-- > 0;) {
            if (fds[i].revents != 0) {
                ::close(fds[i].fd);
                fds.erase(fds.begin() + static_cast<std::ptrdiff_t>(i));
                running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }
    for (const auto& fd : fds) {
        ::close(fd.fd);
    }
    return running;
}

}  // namespace tavrel::testing
