// The built window against a share whose calls never return, on an X server of the test's
// own (Xvfb) with a real window manager (openbox): Check All, pressed from the keyboard, sends a
// call into the share, and the window then ends as a user or the desktop ends it, by its frame or
// by SIGTERM, and is reaped while the share still holds that call.

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/sqlite/sqlite_registry.h"
#include "settings/settings_store.h"
#include "tests/fixtures/temp_dir.h"
#include "tests/prober/dead_share.h"

extern char** environ;

namespace tavrel {
namespace {

namespace fs = std::filesystem;

// Only a bound on a hang, far above what a start, a key press or an exit takes on a loaded
// machine; before the calls went to the prober the window was never reaped at all.
constexpr int kPatienceMs = 60000;

bool onPath(const std::string& tool) {
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "";
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::string dir = rest.substr(0, colon);
        if (!dir.empty() && ::access((fs::path(dir) / tool).c_str(), X_OK) == 0) {
            return true;
        }
        rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
    }
    return false;
}

// Starts a program with the environment given (the test's own when empty) and, when asked,
// its standard output on a pipe.
struct Child {
    pid_t pid = -1;
    int output = -1;
};

Child start(const std::vector<std::string>& command, const std::vector<std::string>& environment,
            bool captureOutput) {
    int out[2] = {-1, -1};
    if (captureOutput && ::pipe2(out, O_CLOEXEC) != 0) {
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (captureOutput) {
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    }
    std::vector<std::string> words = command;
    std::vector<char*> argv;
    for (auto& w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> entries = environment;
    std::vector<char*> envp;
    for (auto& e : entries) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    Child child;
    const int spawned = ::posix_spawnp(&child.pid, argv[0], &actions, nullptr, argv.data(),
                                       environment.empty() ? environ : envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (captureOutput) {
        ::close(out[1]);
        child.output = out[0];
    }
    if (spawned != 0) {
        child.pid = -1;
    }
    return child;
}

void stop(Child& child) {
    if (child.pid > 0) {
        ::kill(child.pid, SIGTERM);
        while (::waitpid(child.pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (child.output >= 0) {
        ::close(child.output);
    }
    child = {};
}

// One line of a child's output; nothing at its end or once the patience is used up.
std::optional<std::string> readLine(const Child& child, int patienceMs = -1) {
    std::string line;
    char c = 0;
    pollfd waitFor{child.output, POLLIN, 0};
    while (::poll(&waitFor, 1, patienceMs) == 1 && ::read(child.output, &c, 1) == 1) {
        if (c == '\n') {
            return line;
        }
        line += c;
    }
    return line.empty() ? std::nullopt : std::optional<std::string>(line);
}

// Runs a tool to its end and gives its standard output.
std::string output(const std::vector<std::string>& command) {
    Child child = start(command, {}, true);
    std::string text;
    while (const auto line = readLine(child)) {
        text += *line + '\n';
    }
    ::close(child.output);
    child.output = -1;
    if (child.pid > 0) {
        while (::waitpid(child.pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    return text;
}

// An X server with openbox managing it; DISPLAY names it from then on.
class Desktop final {
public:
    Desktop() {
        int ready[2];
        if (::pipe(ready) != 0) {
            m_problem = std::strerror(errno);
            return;
        }
        // Xvfb writes the display number it took to the descriptor once it accepts clients.
        m_server.pid = ::fork();
        if (m_server.pid == 0) {
            ::close(ready[0]);
            const std::string fd = std::to_string(ready[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                     "-nolisten", "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ready[1]);
        m_server.output = ready[0];
        const auto display = readLine(m_server);
        if (!display || display->empty()) {
            m_problem = "Xvfb did not start";
            return;
        }
        m_display = ":" + *display;
        ::setenv("DISPLAY", m_display.c_str(), 1);
        // The window manager is up once it has announced what it supports on the root
        // window; xprop prints the root window's properties each time one changes.
        Child watch = start({"stdbuf", "-oL", "xprop", "-root", "-spy"}, {}, true);
        m_manager = start({"openbox", "--sm-disable"}, {}, false);
        bool managed = false;
        while (const auto line = readLine(watch)) {
            if (line->rfind("_NET_SUPPORTED", 0) == 0) {
                managed = true;
                break;
            }
        }
        stop(watch);
        if (!managed) {
            m_problem = "openbox did not start";
        }
    }
    ~Desktop() {
        stop(m_manager);
        stop(m_server);
    }
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    const std::string& problem() const { return m_problem; }
    const std::string& display() const { return m_display; }

private:
    Child m_server;
    Child m_manager;
    std::string m_display;
    std::string m_problem;
};

// How the window is ended, and how its end shows in its status.
struct Ending {
    const char* name;
    bool byItsFrame;  // otherwise by SIGTERM
};

// The window's top-level X window, once it is shown.
std::string shownWindow(pid_t pid) {
    const std::string found =
        output({"timeout", std::to_string(kPatienceMs / 1000), "xdotool", "search", "--sync",
                "--onlyvisible", "--pid", std::to_string(pid)});
    return found.substr(0, found.find('\n'));
}

TEST(WindowDeadShareTest, TheWindowIsReapedWhileTheShareHoldsItsCall) {
#ifndef TAVREL_SLOWFS_PROGRAM
    GTEST_SKIP() << "built without libfuse 3, so there is no FUSE file system to mount";
#else
    for (const char* tool : {"Xvfb", "openbox", "xprop", "xdotool", "wmctrl", "stdbuf"}) {
        if (!onPath(tool)) {
            GTEST_SKIP() << tool << " is not installed (scripts/deps-test lists it)";
        }
    }
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        GTEST_SKIP() << "no usable /dev/fuse here, so no FUSE file system can be mounted";
    }
    const Desktop desktop;
    ASSERT_TRUE(desktop.problem().empty()) << desktop.problem();

    const Ending endings[] = {
        {"closed by its frame", true},
        {"SIGTERM", false},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        // A share of its own for each window: a stuck call of an earlier one would keep
        // the next from ever calling the share.
        testing::TempDir dir;
        testing::DeadShare share(TAVREL_SLOWFS_PROGRAM, dir.path() / "backing",
                                 dir.path() / "mount");
        if (!share.problem().empty()) {
            GTEST_SKIP() << share.problem();
        }
        const fs::path runtime = dir.path() / "run";
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
        dir.makeFile("healthy/pstudent.dbf", 2000);
        const fs::path store = dir.path() / "store" / "settings.db";
        {
            // Started before, as a user's window is: the first start stores its defaults,
            // the locations are then set over them.
            fs::create_directories(store.parent_path());
            SqliteRegistry registry(store);
            SettingsStore settings(registry);
            settings.activationBookkeeping();
        }
        testing::writeTwoLocationSettings(store, share.hungLocation(), dir.str() + "/healthy");

        const std::string runtimeEntry = "XDG_RUNTIME_DIR=" + runtime.string();
        std::vector<std::string> environment = {runtimeEntry, "DISPLAY=" + desktop.display(),
                                                "QT_QPA_PLATFORM=xcb"};
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            if (entry.rfind("XDG_RUNTIME_DIR=", 0) != 0 && entry.rfind("DISPLAY=", 0) != 0 &&
                entry.rfind("QT_QPA_PLATFORM=", 0) != 0) {
                environment.push_back(entry);
            }
        }
        // The window reads its settings when it is first made active; keys before that
        // find no location to check. xprop prints the active window each time it changes.
        Child active =
            start({"stdbuf", "-oL", "xprop", "-root", "-spy", "_NET_ACTIVE_WINDOW"}, {}, true);
        Child window = start({TAVREL_EXECUTABLE, "--settings", store.string()}, environment, false);
        ASSERT_GT(window.pid, 0);

        const std::string shown = shownWindow(window.pid);
        bool activated = false;
        if (!shown.empty()) {
            char id[32];
            std::snprintf(id, sizeof id, "0x%lx", std::strtoul(shown.c_str(), nullptr, 10));
            while (const auto line = readLine(active, kPatienceMs)) {
                if (line->find(id) != std::string::npos) {
                    activated = true;
                    break;
                }
            }
        }
        stop(active);
        bool held = false;
        if (activated) {
            // The activation put the focus on the first column's box; Check All comes three
            // boxes on, and Return presses it (keys go to the focus wherever the window
            // manager has moved the window by then).
            output({"xdotool", "key", "Tab", "Tab", "Tab", "Return"});
            held = share.waitForHungCall(kPatienceMs);
        }
        const auto endedAt = std::chrono::steady_clock::now();
        if (held) {
            if (ending.byItsFrame) {
                // As the close button of the frame does: the window manager asks the
                // window to close (WM_DELETE_WINDOW).
                output({"wmctrl", "-i", "-c", shown});
            } else {
                ::kill(window.pid, SIGTERM);
            }
        }
        const bool ended = held && testing::waitUntilAtMost({window.pid}, 0, kPatienceMs).empty();
        int status = 0;
        const bool reaped = ended && ::waitpid(window.pid, &status, 0) == window.pid;
        // For the record only: the bound above is what is asserted.
        std::printf("%s: reaped %lld ms after its end\n", ending.name,
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                               std::chrono::steady_clock::now() - endedAt)
                                               .count()));
        // Still held: the call is stuck in the prober, which stays behind alone.
        const auto probers = testing::processesWith("tavrel-prober", runtimeEntry);
        if (!reaped) {
            ::kill(window.pid, SIGKILL);
            ::waitpid(window.pid, nullptr, 0);
        }
        ASSERT_FALSE(shown.empty()) << "the window was never shown";
        ASSERT_TRUE(activated) << "the window manager never made the window active";
        ASSERT_TRUE(held) << "Check All sent no call into the share";
        ASSERT_TRUE(reaped) << "the window still ran " << kPatienceMs << " ms after its end";
        if (ending.byItsFrame) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
        }
        EXPECT_EQ(probers.size(), 1u);
        // The prober goes once the share answers at last.
        share.end();
        EXPECT_TRUE(testing::waitUntilAtMost(probers, 0, kPatienceMs).empty());
    }
#endif
}

}  // namespace
}  // namespace tavrel
