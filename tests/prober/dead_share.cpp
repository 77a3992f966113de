/*
 * Gives the tests a mounted file system that stops answering on demand, and runs a program as root
 * in a mount namespace of its own. A DeadShare starts a server process and talks to it by signals
 * one way and single bytes over pipes the other, so a switch counts only once its byte is read.
 * runPrivately builds everything in the parent, forks, lets the child rearrange its mounts and
 * exec, then collects output and exit status within time limits. processesWith finds helpers that
 * outlive such a run by an environment entry, and waitUntilAtMost waits for them, or for the run
 * itself, through pidfds.
 */
#include "tests/prober/dead_share.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <sched.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "check/slots.h"
#include "platform/sqlite/sqlite_registry.h"
#include "settings/setting_values.h"
#include "settings/settings_store.h"

// The server is given this environment whole, while runPrivately passes on a filtered copy.
extern char** environ;

namespace tavrel::testing {

namespace fs = std::filesystem;

namespace {

// Gives a descriptor that polls readable once the process has ended, or -1 when none can be had,
// as for a pid that no longer exists. Unlike waitpid it also works for processes that are not
// children of the test. The caller closes it.
int openPidFd(pid_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

}  // namespace

// Does not throw for a failed pipe, spawn or mount: each leaves a text in m_problem, which the
// caller has to check before using the share. The early returns leave m_server and both kept
// descriptors at -1, so the destructor has nothing to undo.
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
    int switched[2];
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
    if (::pipe2(switched, O_CLOEXEC) != 0) {
        m_problem = std::strerror(errno);
        ::close(ready[0]);
        ::close(ready[1]);
        ::close(hung[0]);
        ::close(hung[1]);
        return;
    }
    // From here on the destructor closes these two read ends, so the failure paths below close
    // only ready[0].
    m_hungCalls = hung[0];
    m_switched = switched[0];
    // The write ends are moved above the numbers the server gets them at: a dup2 onto the
    // descriptor itself would leave it close-on-exec, and one onto another end would lose it.
    for (int* end : {&ready[1], &hung[1], &switched[1]}) {
        // Takes the lowest free number from 20 up, clear of 9, 10 and 11. If, say, hung[1] were
        // already 9, the first dup2 in the child would overwrite it before it was copied to 10.
        const int moved = ::fcntl(*end, F_DUPFD_CLOEXEC, 20);
        if (moved >= 0) {
            ::close(*end);
            *end = moved;
        }
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies dup2 makes are not close-on-exec, so the server inherits exactly these three pipe
    // ends while the originals vanish at its exec. The numbers must match the --ready-fd,
    // --hung-fd and --switched-fd arguments below.
    posix_spawn_file_actions_adddup2(&actions, ready[1], 9);
    posix_spawn_file_actions_adddup2(&actions, hung[1], 10);
    posix_spawn_file_actions_adddup2(&actions, switched[1], 11);
    const std::string programText = program.string();
    std::vector<std::string> words = {programText,
                                      backing.string(),
                                      mountPoint.string(),
                                      "--latency-ms",
                                      "0",
                                      "--ready-fd",
                                      "9",
                                      "--hung-fd",
                                      "10",
                                      "--switched-fd",
                                      "11"};
    std::vector<char*> argv;
    // argv points into the strings of words, so words must not change or go away until the spawn
    // is done.
    for (auto& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    // posix_spawn returns the error number instead of setting errno, which is why the message
    // below is made from spawned. The parent's write ends are closed right after it: while the
    // parent held one, the death of the server would never show as end of file.
    const int spawned =
        ::posix_spawn(&m_server, programText.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ready[1]);
    ::close(hung[1]);
    ::close(switched[1]);
    if (spawned != 0) {
        ::close(ready[0]);
        m_server = -1;
        m_problem = "cannot start " + programText + ": " + std::strerror(spawned);
        return;
    }
    // The server says when it is mounted; a server that fails closes the pipe unsaid.
    pollfd waitFor{ready[0], POLLIN, 0};
    char byte = 0;
    // poll also returns 1 when the pipe is merely closed, so the read decides: 1 byte means
    // mounted, 0 means the server went away without saying so. A server that does neither is given
    // up after 30 seconds.
    const bool mounted = ::poll(&waitFor, 1, 30000) == 1 && ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    if (!mounted) {
        m_problem = "the FUSE file system could not be mounted at " + mountPoint.string();
        // The server may still be running after a timeout, so it is stopped and reaped here;
        // m_problem stays set.
        end();
    }
}

DeadShare::~DeadShare() {
    end();
    if (m_hungCalls >= 0) {
        ::close(m_hungCalls);
    }
    if (m_switched >= 0) {
        ::close(m_switched);
    }
}

// Each true result uses up one byte. If three calls have hung, three waits in a row return true at
// once and the fourth waits for a new one. A closed pipe reads as 0 bytes and gives false.
bool DeadShare::waitForHungCall(int timeoutMs) {
    if (m_hungCalls < 0) {
        return false;
    }
    pollfd waitFor{m_hungCalls, POLLIN, 0};
    char byte = 0;
    return ::poll(&waitFor, 1, timeoutMs) == 1 && ::read(m_hungCalls, &byte, 1) == 1;
}

namespace {

// Signals the server and waits until it says the switch is made, so no call the test makes
// afterwards can be taken by one of its threads before that.
bool switchServer(pid_t server, int switched, int signal) {
    constexpr int kPatienceMs = 60000;  // a generous bound: only a server that never answers
    // A pid of 0 or -1 would make kill signal the test's own process group or every process it may
    // signal, so the state after end() is caught before the call.
    if (server <= 0 || switched < 0 || ::kill(server, signal) != 0) {
        return false;
    }
    pollfd waitFor{switched, POLLIN, 0};
    char byte = 0;
    // Reading the byte matters as much as seeing it: one left in the pipe would make the next
    // switch look finished before the server had made it.
    return ::poll(&waitFor, 1, kPatienceMs) == 1 && ::read(switched, &byte, 1) == 1;
}

}  // namespace

void DeadShare::revive() {
    EXPECT_TRUE(switchServer(m_server, m_switched, SIGUSR1)) << "the share was not revived";
}

void DeadShare::kill() {
    EXPECT_TRUE(switchServer(m_server, m_switched, SIGUSR2)) << "the share still answers";
}

// May be called repeatedly: the first call resets m_server to -1, and later ones, the destructor's
// included, return at once. The pipes stay open until destruction, so waitForHungCall can still
// read bytes written earlier.
void DeadShare::end() {
    if (m_server <= 0) {
        return;
    }
    ::kill(m_server, SIGTERM);
    int status = 0;
    // Waits without a time limit, starting over when a signal interrupts it. Without the reap the
    // server would stay behind as a zombie.
    while (::waitpid(m_server, &status, 0) < 0 && errno == EINTR) {
    }
    m_server = -1;
}

void writeTwoLocationSettings(const fs::path& store, const std::string& first,
                              const std::string& second) {
    writeLocationSettings(store, {first, second});
}

void writeLocationSettings(const fs::path& store, const std::vector<std::string>& locations) {
    fs::create_directories(store.parent_path());
    SqliteRegistry registry(store);
    SettingsStore settings(registry);
    SettingsKey key = settings.open();
    // A failed ASSERT leaves only this function; the calling test runs on with the failure
    // recorded.
    ASSERT_TRUE(key.isOpen());
    key.writeString("FileName", "/pstudent.dbf");
    key.writeString("FileName2", "/courses.dbf");
    key.writeString("FileName3", "/grades.dbf");
    // Slots count from 1 and the vector from 0. With two locations, slots 1 and 2 get locations[0]
    // and locations[1] and the switch value "True"; the rest get an empty path and "False". Every
    // slot is written, so nothing remains from an earlier call on the same store, and locations
    // beyond the last slot are ignored.
    for (int slot = 1; slot <= kLocationSlotCount; ++slot) {
        const auto at = static_cast<std::size_t>(slot - 1);
        key.writeString(std::string(Setting::locationPath(slot).name),
                        at < locations.size() ? locations[at] : "");
        // The switch is looked up through slotGovernedByRowSwitch, so its number need not equal
        // the slot's.
        key.writeString(
            std::string(Setting::rowSwitch(Setting::slotGovernedByRowSwitch(slot)).name),
            at < locations.size() ? "True" : "False");
    }
    for (int f = 1; f <= kFileSlotCount; ++f) {
        key.writeString(std::string(Setting::columnSwitch(f).name), "true");
    }
    key.writeInteger("NumDayTooOld", 2);
}

std::string privateRunsProblem() {
    if (::geteuid() != 0) {
        return "a fresh /tmp in a mount namespace of its own needs root";
    }
    return {};
}

namespace {

// In the child, between fork and exec: system calls only. Ends the child on a failure.
void enterPrivateRun(const PrivateRun& run, const std::vector<std::string>& keptDirs,
                     const std::vector<std::string>& keptParts) {
    // _exit skips the atexit handlers and stdio buffers copied from the test process. The code
    // tells which step failed and reaches the test as Finished::status: 120 namespace, 121 /run,
    // 122 opening kept directories or mounting /tmp, 123 putting them back, 124 planting.
    const auto fail = [](int code) { ::_exit(code); };
    // Private propagation comes before the other mounts; on a shared root they would otherwise
    // spread to the machine's own namespace.
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        fail(120);
    }
    // Done before /tmp is covered, because the directory to bind may itself lie under /tmp and
    // could not be found afterwards.
    if (!run.run.empty() && ::mount(run.run.c_str(), "/run", nullptr, MS_BIND, nullptr) != 0) {
        fail(121);
    }
    // At most a few directories are kept: the test's own, and the build tree's when it
    // lies under /tmp (a checkout there), so the programs can still be started.
    int kept[8];
    const std::size_t keptCount = std::min(keptDirs.size(), std::size(kept));
    for (std::size_t i = 0; i < keptCount; ++i) {
        // Opened while the old /tmp is still visible. The descriptor keeps referring to the
        // directory once the tmpfs hides its path, and /proc/self/fd then serves as the source for
        // binding it back.
        kept[i] = ::open(keptDirs[i].c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (kept[i] < 0) {
            fail(122);
        }
    }
    if (::mount("tmpfs", "/tmp", "tmpfs", 0, "mode=1777") != 0) {
        fail(122);
    }
    // Mount points for the kept directories in the empty tmpfs, parents first. Results are not
    // looked at, since a part may exist already; one that is really missing makes the bind below
    // fail with 123.
    for (const auto& part : keptParts) {
        ::mkdir(part.c_str(), 0755);
    }
    for (std::size_t i = 0; i < keptCount; ++i) {
        char source[64];
        std::snprintf(source, sizeof source, "/proc/self/fd/%d", kept[i]);
        if (::mount(source, keptDirs[i].c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0) {
            fail(123);
        }
    }
    // Comes after all mounts, so plants land in what the program will see. One under /run goes
    // into the directory bound there and outlives the run, while one in the fresh /tmp goes with
    // the namespace.
    for (const Plant& plant : run.plants) {
        int made = 0;
        switch (plant.kind) {
            case Plant::Kind::Directory:
                made = ::mkdir(plant.path.c_str(), 0700);
                break;
            case Plant::Kind::Link:
                made = ::symlink(plant.target.c_str(), plant.path.c_str());
                break;
            case Plant::Kind::File: {
                // O_EXCL makes an existing path an error, as mkdir, symlink and mkfifo do by
                // themselves, so a plant never silently reuses something older.
                const int fd = ::open(plant.path.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
                made = fd < 0 ? -1 : ::close(fd);
                break;
            }
            case Plant::Kind::Fifo:
                made = ::mkfifo(plant.path.c_str(), 0600);
                break;
        }
        // lchown changes a link itself and leaves its target's owner alone. The owner's uid is
        // used as the group too.
        if (made != 0 || ::lchown(plant.path.c_str(), plant.owner, plant.owner) != 0) {
            fail(124);
        }
    }
}

}  // namespace

Finished runPrivately(const PrivateRun& run, int patienceMs) {
    Finished finished;
    // Everything the child needs is made before the fork.
    std::vector<std::string> keptDirs = {run.kept};
    std::vector<std::string> programs = {run.words.empty() ? std::string() : run.words.front()};
#ifdef TAVREL_PROBER_PROGRAM
    programs.emplace_back(TAVREL_PROBER_PROGRAM);
#endif
    for (const std::string& program : programs) {
        // The directory right under /tmp that holds the program, if it is under /tmp.
        const fs::path path(program);
        // An absolute path iterates as "/", "tmp", "build" and so on, so /tmp/build/bin/x yields
        // /tmp/build. An empty program name is not absolute and is skipped.
        auto part = path.begin();
        if (path.is_absolute() && ++part != path.end() && *part == "tmp" && ++part != path.end()) {
            const std::string top = (fs::path("/tmp") / *part).string();
            if (std::find(keptDirs.begin(), keptDirs.end(), top) == keptDirs.end()) {
                keptDirs.push_back(top);
            }
        }
    }
    std::vector<std::string> keptParts;
    for (const std::string& dir : keptDirs) {
        // Walks up from each directory and inserts at the front, so /tmp/a/b gives /tmp/a, then
        // /tmp/a/b, the order mkdir needs. A directory outside /tmp stops at the root, which has
        // no relative path.
        for (fs::path part = dir; part != "/tmp" && part.has_relative_path();
             part = part.parent_path()) {
            keptParts.insert(keptParts.begin(), part.string());
        }
    }
    std::vector<std::string> environment;
    if (!run.mark.empty()) {
        environment.push_back(run.mark);
    }
    for (char** e = environ; *e != nullptr; ++e) {
        // The lengths 16 and 18 take in the "=", so only these exact names are dropped.
        if (std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0 &&
            std::strncmp(*e, "RUNTIME_DIRECTORY=", 18) != 0) {
            environment.emplace_back(*e);
        }
    }
    std::vector<char*> envp;
    for (auto& e : environment) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> words = run.words;
    std::vector<char*> argv;
    for (auto& w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    int out[2];
    // Close-on-exec lets the child's spare pipe ends disappear at exec; only its standard output
    // then holds the pipe open.
    if (::pipe2(out, O_CLOEXEC) != 0) {
        return finished;
    }
    const auto began = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(out[0]);
        ::close(out[1]);
        return finished;
    }
    if (pid == 0) {
        enterPrivateRun(run, keptDirs, keptParts);
        ::dup2(out[1], 1);
        const int devNull = ::open("/dev/null", O_RDONLY);
        ::dup2(devNull, 0);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(out[1]);
    // Its output reaches its end only when nothing holds it any more, helpers included.
    const auto until = began + std::chrono::milliseconds(patienceMs);
    char buffer[4096];
    for (;;) {
        const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        pollfd p{out[0], POLLIN, 0};
        // The time left is worked out anew each round, so a program that keeps printing cannot
        // stretch the limit. Output read before a timeout is kept.
        if (rest.count() <= 0 || ::poll(&p, 1, static_cast<int>(rest.count())) <= 0) {
            break;
        }
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        finished.output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    // Waits for the exit without reaping, with a full patience of its own, so reading and waiting
    // together can take up to twice patienceMs. Only then is waitpid called, which returns at once
    // for an ended child.
    const auto left = waitUntilAtMost({pid}, 0, patienceMs);
    int status = 0;
    if (left.empty() && ::waitpid(pid, &status, 0) == pid) {
        finished.reaped = true;
        finished.took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - began);
        // A program ended by a signal is reaped but has status -1. One that had to be killed here
        // also keeps -1, with reaped false and took at zero.
        finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    } else {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    return finished;
}

std::vector<pid_t> processesWith(const std::string& program, const std::string& environmentEntry) {
    std::vector<pid_t> found;
    DIR* proc = ::opendir("/proc");
    if (!proc) {
        return found;
    }
    while (const dirent* entry = ::readdir(proc)) {
        // Names that are not numbers, such as "self", turn into 0 and are skipped.
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0) {
            continue;
        }
        const std::string base = std::string("/proc/") + entry->d_name;
        std::error_code error;
        const fs::path exe = fs::read_symlink(base + "/exe", error);
        // A process that ended meanwhile, or whose link may not be read, gives an error and is
        // passed over.
        if (error || exe.filename() != program) {
            continue;
        }
        std::ifstream in(base + "/environ", std::ios::binary);
        const std::string environment((std::istreambuf_iterator<char>(in)), {});
        std::size_t at = 0;
        while (at < environment.size()) {
            const std::size_t end = environment.find('\0', at);
            // The entries are separated by null bytes and must match whole: "A=1" does not match
            // "A=12". For a last entry without a null byte, end is npos and compare stops at the
            // end of the string.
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

// running and fds are parallel vectors: index i is the same process in both. A pid whose pidfd
// cannot be opened is left out from the start and counts as ended. With timeoutMs 0 nothing is
// polled, so the result is every process whose pidfd could be opened.
std::vector<pid_t> waitUntilAtMost(const std::vector<pid_t>& processes, std::size_t left,
                                   int timeoutMs) {
    std::vector<pid_t> running;
    std::vector<pollfd> fds;
    for (const pid_t pid : processes) {
        const int fd = openPidFd(pid);
        if (fd >= 0) {
            running.push_back(pid);
            fds.push_back(pollfd{fd, POLLIN, 0});
        }
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (running.size() > left) {
        const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (rest.count() <= 0 ||
            ::poll(fds.data(), fds.size(), static_cast<int>(rest.count())) <= 0) {
            break;
        }
        // Goes backwards because erasing shifts the later elements down, which would make a
        // forward loop skip one.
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
