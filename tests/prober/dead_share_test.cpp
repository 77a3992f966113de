// tavrel-check against a share whose calls never return, run as a service runs it (a fresh
// private /tmp each time, no XDG_RUNTIME_DIR): the program ends at its deadline and is
// reaped, and however often it runs and however the share is spelt, the share costs at most
// the bound of stuck probers; a share that answers again is checked by the next run; a lock
// place that another user has taken makes the check refuse instead of running unguarded.

#include "tests/prober/dead_share.h"

#include <chrono>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "prober/location_lock.h"
#include "tests/fixtures/temp_dir.h"

namespace tavrel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::Plant;

// Only a bound on a hang, far above what the checks take; the targets are measured by the
// benchmark. Without the prober the program is never reaped at all.
constexpr int kPatienceMs = 30000;
constexpr auto kBound = static_cast<std::size_t>(prober::kLockSlots);
constexpr uid_t kOtherUser = 65534;

class DeadShareTest : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef TAVREL_SLOWFS_PROGRAM
        GTEST_SKIP() << "built without libfuse 3, so there is no FUSE file system to mount";
#else
        if (const std::string problem = testing::privateRunsProblem(); !problem.empty()) {
            GTEST_SKIP() << problem;
        }
        share = std::make_unique<testing::DeadShare>(TAVREL_SLOWFS_PROGRAM, dir.path() / "backing",
                                                     dir.path() / "mount");
        if (!share->problem().empty()) {
            GTEST_SKIP() << share->problem();
        }
        // The machine's /run as the package makes it: /run/tavrel, root's, sticky.
        fs::create_directories(runRoot / "tavrel");
        fs::permissions(runRoot / "tavrel", fs::perms::all | fs::perms::sticky_bit);
        dir.makeFile("healthy/pstudent.dbf", 2000);
        dir.makeFile("backing/hung/pstudent.dbf", 5000);
        writeSettings({share->hungLocation(), dir.str() + "/healthy"});
#endif
    }
    void TearDown() override {
        if (share) {
            share->end();
        }
    }

    void writeSettings(const std::vector<std::string>& locations) {
        testing::writeLocationSettings(store, locations);
    }

    testing::Finished check(std::vector<Plant> plants = {}, bool packageRun = true) {
        testing::PrivateRun run;
        run.words = {TAVREL_CHECK_PROGRAM, "--settings", store.string(), "--timeout", "1"};
        run.kept = dir.str();
        run.run = packageRun ? runRoot.string() : emptyRun.string();
        run.plants = std::move(plants);
        run.mark = mark;
        fs::create_directories(emptyRun);
        return testing::runPrivately(run, kPatienceMs);
    }
    std::vector<pid_t> probers() const {
        return testing::processesWith("tavrel-prober", mark);
    }
    // The entries of this user's lock directory under the package's /run/tavrel.
    std::vector<std::string> lockEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(runRoot / "tavrel" / "0")) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    testing::TempDir dir;
    fs::path store = dir.path() / "store" / "settings.db";
    fs::path runRoot = dir.path() / "run-root";
    fs::path emptyRun = dir.path() / "run-empty";
    std::string mark = "TAVREL_TEST_RUN=" + dir.str();
    std::unique_ptr<testing::DeadShare> share;
};

TEST_F(DeadShareTest, TheCheckIsReapedAtItsDeadlineWithTheLocationUnreachable) {
    const auto run = check();
    ASSERT_TRUE(run.reaped) << "still running after " << kPatienceMs << " ms";
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("unreachable"), std::string::npos) << run.output;
    // The healthy location beside it is shown right.
    EXPECT_NE(run.output.find("2K"), std::string::npos) << run.output;
    // Reaped while the share still holds its call: the prober holds it, alone, and its lock
    // is in the directory every run of the user sees.
    EXPECT_EQ(probers().size(), 1u);
    EXPECT_FALSE(lockEntries().empty());
}

TEST_F(DeadShareTest, ThirtyRunsEachInAFreshTmpLeaveAtMostTheBound) {
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        const auto run = check();
        ASSERT_TRUE(run.reaped);
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_NE(run.output.find("unreachable"), std::string::npos) << run.output;
    }
    // The probers that found every slot stuck never called the share: they end with their
    // channel.
    const auto stuck = testing::waitUntilAtMost(probers(), kBound, kPatienceMs);
    EXPECT_LE(stuck.size(), kBound);
    EXPECT_GE(stuck.size(), 1u);
    // The stuck ones go once the share answers at last.
    share->end();
    EXPECT_TRUE(testing::waitUntilAtMost(stuck, 0, kPatienceMs).empty());
}

TEST_F(DeadShareTest, EverySpellingAndDirectoryOfOneDeadMountSharesItsBound) {
    const std::string mount = share->mountPoint().string();
    std::string doubled;
    for (const char c : mount) {
        doubled += c == '/' ? std::string("//") : std::string(1, c);
    }
    fs::create_directories(dir.path() / "backing" / "hung" / "a");
    fs::create_directories(dir.path() / "backing" / "hung" / "b");
    writeSettings({mount + "/hung", mount + "/./hung/", doubled + "//hung", mount + "/hung/a/../a",
                   mount + "\\hung\\b", dir.str() + "/healthy"});
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const auto run = check();
        ASSERT_TRUE(run.reaped);
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_NE(run.output.find("2K"), std::string::npos) << run.output;
    }
    const auto stuck = testing::waitUntilAtMost(probers(), kBound, kPatienceMs);
    EXPECT_LE(stuck.size(), kBound);
}

TEST_F(DeadShareTest, TheLockDirectoryHoldsOneEntryPerFileSystemAndSlot) {
    // Sixty distinct local directories, on one file system, ten a run.
    for (int run = 0; run < 6; ++run) {
        std::vector<std::string> locations;
        for (int slot = 0; slot < 10; ++slot) {
            const std::string name = "local/" + std::to_string(run) + "-" + std::to_string(slot);
            dir.makeFile(name + "/pstudent.dbf", 1000);
            locations.push_back(dir.str() + "/" + name);
        }
        writeSettings(locations);
        const auto finished = check();
        ASSERT_TRUE(finished.reaped);
        EXPECT_EQ(finished.output.find("unreachable"), std::string::npos) << finished.output;
    }
    const auto names = lockEntries();
    EXPECT_GE(names.size(), 1u);
    EXPECT_LE(names.size(), kBound);
    const std::regex lockName("fs-[0-9]+-[0-9]+-[0-9]+\\.lock");
    for (const auto& name : names) {
        EXPECT_TRUE(std::regex_match(name, lockName)) << name;
    }
}

TEST_F(DeadShareTest, AShareThatAnswersAgainIsReachableByTheNextCheck) {
    // The share answered once, so the kernel knows its names (a call stuck on a name the
    // kernel is still looking up for the first time would hold every later look-up of that
    // name in the kernel itself, whoever makes it); then it stops answering.
    share->revive();
    for (const char* name : {"", "pstudent.dbf", "courses.dbf", "grades.dbf"}) {
        std::error_code ignored;
        static_cast<void>(fs::status(share->mountPoint() / "hung" / name, ignored));
    }
    share->kill();
    const auto first = check();
    ASSERT_TRUE(first.reaped);
    EXPECT_NE(first.output.find("unreachable"), std::string::npos) << first.output;
    EXPECT_EQ(first.output.find("5K"), std::string::npos) << first.output;
    const auto stuck = probers();
    ASSERT_EQ(stuck.size(), 1u);
    // The share answers again, but the first run's calls stay stuck in it.
    share->revive();
    const auto next = check();
    ASSERT_TRUE(next.reaped);
    EXPECT_EQ(next.output.find("unreachable"), std::string::npos) << next.output;
    EXPECT_NE(next.output.find("5K"), std::string::npos) << next.output;
    EXPECT_EQ(testing::waitUntilAtMost(stuck, 0, 0).size(), 1u) << "the old call still holds";
}

TEST_F(DeadShareTest, AnotherUsersPlantAtTheLockPlaceMakesTheCheckRefuse) {
    struct Case {
        const char* what;
        Plant plant;
        bool packageRun;
    };
    const std::string target = dir.str() + "/elsewhere";
    fs::create_directories(target);
    const Case cases[] = {
        {"a directory of another user's under /run/tavrel",
         {Plant::Kind::Directory, "/run/tavrel/0", kOtherUser, {}},
         true},
        {"a link under /run/tavrel", {Plant::Kind::Link, "/run/tavrel/0", 0, target}, true},
        {"a file under /run/tavrel", {Plant::Kind::File, "/run/tavrel/0", kOtherUser, {}}, true},
        {"a FIFO under /run/tavrel", {Plant::Kind::Fifo, "/run/tavrel/0", kOtherUser, {}}, true},
        {"a directory of another user's in /tmp",
         {Plant::Kind::Directory, "/tmp/tavrel-0", kOtherUser, {}},
         false},
        {"a link in /tmp", {Plant::Kind::Link, "/tmp/tavrel-0", kOtherUser, target}, false},
        {"a FIFO in /tmp", {Plant::Kind::Fifo, "/tmp/tavrel-0", kOtherUser, {}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(runRoot / "tavrel" / "0");
        const auto run = check({c.plant}, c.packageRun);
        ASSERT_TRUE(run.reaped);
        EXPECT_EQ(run.status, 3) << run.output;
        EXPECT_EQ(run.output.rfind("UNKNOWN: ", 0), 0u) << run.output;
        EXPECT_NE(run.output.find(c.plant.path), std::string::npos) << run.output;
        // No location was checked, the healthy one neither.
        EXPECT_EQ(run.output.find("2K"), std::string::npos) << run.output;
        EXPECT_TRUE(fs::is_empty(target));
    }
    // Nothing was left calling the share.
    EXPECT_TRUE(testing::waitUntilAtMost(probers(), 0, kPatienceMs).empty());
}

}  // namespace
}  // namespace tavrel
