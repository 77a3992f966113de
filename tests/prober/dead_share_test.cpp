// tavrel-check against a share whose calls never return: the program ends at its deadline
// and is reaped, and however often it runs, one stuck prober is all the share costs.

#include "tests/prober/dead_share.h"

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/fixtures/temp_dir.h"

namespace tavrel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Only a bound on a hang, far above what the checks take; the targets are measured by the
// benchmark. Without the prober the program is never reaped at all.
constexpr int kPatienceMs = 30000;

struct Finished {
    int status = -1;
    std::string output;
    std::chrono::milliseconds took{0};
    bool reaped = false;
};

// Runs the program with the environment entry added, reads its output to the end and
// reaps it; gives up after the patience.
Finished runReaped(const std::vector<std::string>& words, const std::string& environmentEntry) {
    Finished finished;
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
        return finished;
    }
    std::vector<std::string> environment = {environmentEntry};
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0) {
            environment.emplace_back(*e);
        }
    }
    std::vector<char*> envp;
    for (auto& e : environment) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> argWords = words;
    std::vector<char*> argv;
    for (auto& w : argWords) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const auto began = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return finished;
    }
    // Its output reaches its end only when nothing holds it any more, helpers included.
    const auto until = began + std::chrono::milliseconds(kPatienceMs);
    char buffer[4096];
    for (;;) {
        const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        pollfd p{out[0], POLLIN, 0};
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
    const auto left = testing::waitUntilAtMost({pid}, 0, kPatienceMs);
    int status = 0;
    if (left.empty() && ::waitpid(pid, &status, 0) == pid) {
        finished.reaped = true;
        finished.took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - began);
        finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    } else {
        ::kill(pid, SIGKILL);
    }
    return finished;
}

class DeadShareTest : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef TAVREL_SLOWFS_PROGRAM
        GTEST_SKIP() << "built without libfuse 3, so there is no FUSE file system to mount";
#else
        share = std::make_unique<testing::DeadShare>(TAVREL_SLOWFS_PROGRAM, dir.path() / "backing",
                                                     dir.path() / "mount");
        if (!share->problem().empty()) {
            GTEST_SKIP() << share->problem();
        }
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
        dir.makeFile("healthy/pstudent.dbf", 2000);
        writeSettings();
#endif
    }
    void TearDown() override {
        if (share) {
            share->end();
        }
    }

    void writeSettings() {
        testing::writeTwoLocationSettings(store, share->hungLocation(), dir.str() + "/healthy");
    }

    Finished check() {
        return runReaped({TAVREL_CHECK_PROGRAM, "--settings", store.string(), "--timeout", "1"},
                         "XDG_RUNTIME_DIR=" + runtime.string());
    }
    std::vector<pid_t> probers() const {
        return testing::processesWith("tavrel-prober", "XDG_RUNTIME_DIR=" + runtime.string());
    }

    testing::TempDir dir;
    fs::path store = dir.path() / "store" / "settings.db";
    fs::path runtime = dir.path() / "run";
    std::unique_ptr<testing::DeadShare> share;
};

TEST_F(DeadShareTest, TheCheckIsReapedAtItsDeadlineWithTheLocationUnreachable) {
    const Finished run = check();
    ASSERT_TRUE(run.reaped) << "still running after " << kPatienceMs << " ms";
    EXPECT_EQ(run.status, 2);
    EXPECT_GE(run.took, 1s);
    EXPECT_NE(run.output.find("unreachable"), std::string::npos) << run.output;
    // The healthy location beside it is shown right.
    EXPECT_NE(run.output.find("2K"), std::string::npos) << run.output;
    // Reaped while the share still holds its call: the prober holds it, alone.
    EXPECT_EQ(probers().size(), 1u);
}

TEST_F(DeadShareTest, FiveRunsLeaveOneStuckProber) {
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const Finished run = check();
        ASSERT_TRUE(run.reaped);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.output.find("unreachable"), std::string::npos) << run.output;
    }
    // The probers of the later runs never called the share: they end with their channel.
    const auto stuck = testing::waitUntilAtMost(probers(), 1, kPatienceMs);
    EXPECT_EQ(stuck.size(), 1u);
    // The first run's prober goes once the share answers at last.
    share->end();
    EXPECT_TRUE(testing::waitUntilAtMost(stuck, 0, kPatienceMs).empty());
}

}  // namespace
}  // namespace tavrel
