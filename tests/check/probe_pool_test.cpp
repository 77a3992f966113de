// The pool stays healthy whatever a dead location does: a probe the run stops waiting for
// gives its place back, and a thread that cannot be made fails the run, not the program.

#include "check/probe_pool.h"

#include <chrono>
#include <future>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "check/check_run.h"
#include "check/row_check.h"
#include "platform/errors.h"
#include "tests/check/check_platform.h"
#include "tests/fixtures/failing_thread_starter.h"

namespace tavrel {
namespace {

using namespace std::chrono_literals;

constexpr auto kPatience = 30s;  // how long a test waits for something that must happen

class Discard final : public CheckRunObserver {
public:
    void rowStarted(int, const std::string&,
                    const std::array<std::string, kFileSlotCount>&) override {}
    void cellChecked(int slot, int, const CellOutcome& outcome) override {
        cells.emplace_back(slot, outcome);
    }
    std::vector<std::pair<int, CellOutcome>> cells;
};

class ProbePoolHealthTest : public ::testing::Test, protected testing::CheckPlatform {
protected:
    ProbePoolHealthTest() : m_settings(tempLocations(1500000)) {}
    ~ProbePoolHealthTest() override { m_fs.releaseHeld(); }

    CheckRunSpec spec(std::vector<int> slots, std::chrono::milliseconds deadline) {
        CheckRunSpec s;
        s.locationSlots = std::move(slots);
        s.settings = m_settings;
        s.deadline = deadline;
        return s;
    }
    // Row 2 as it is: a current copy, an old one, and no file 3.
    void expectHealthyRow(ProbePool& pool) {
        Discard observer;
        CheckRun run(pool, env(), spec({2}, kPatience), observer);
        run.runToEnd();
        ASSERT_EQ(observer.cells.size(), 3u);
        EXPECT_EQ(observer.cells[0].second.status, CellStatus::Current);
        EXPECT_EQ(observer.cells[1].second.status, CellStatus::Old);
        EXPECT_EQ(observer.cells[2].second.status, CellStatus::CannotAccess);
        EXPECT_FALSE(observer.cells[2].second.timedOut);
    }

    CheckSettings m_settings;
};

enum class LetGo { PastItsDeadline, NoLongerNeeded, Cancelled };

TEST_F(ProbePoolHealthTest, AStartedProbeTheRunStopsWaitingForFreesItsPlace) {
    struct Case {
        const char* what;
        LetGo how;
        int stuck;  // calls left stuck, and the pool's bound: every place is taken by one
    };
    const std::vector<Case> cases = {
        {"past its deadline", LetGo::PastItsDeadline, 4},
        {"no longer needed", LetGo::NoLongerNeeded, 3},
        {"cancelled", LetGo::Cancelled, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_fs.releaseHeld();
        m_settings = tempLocations(1500000);
        ProbePool pool(static_cast<std::size_t>(c.stuck));
        Discard observer;
        std::unique_ptr<CheckRun> run;
        switch (c.how) {
            case LetGo::PastItsDeadline:
                m_fs.holdCalls("loc1");
                run = std::make_unique<CheckRun>(pool, env(), spec({1}, 100ms), observer);
                run->runToEnd();
                EXPECT_TRUE(observer.cells[0].second.timedOut);
                break;
            case LetGo::NoLongerNeeded:
                // The location is a file: it is unreachable at once, and the look-ups
                // below it, already running, are not needed.
                m_settings.paths[0] = m_dir.makeFile("plain").string();
                m_fs.holdCalls("plain/");
                run = std::make_unique<CheckRun>(pool, env(), spec({1}, kPatience), observer);
                run->start();
                ASSERT_TRUE(m_fs.waitForHeld(c.stuck, kPatience));
                run->runToEnd();
                EXPECT_FALSE(observer.cells[0].second.timedOut);
                break;
            case LetGo::Cancelled:
                m_fs.holdCalls("loc1");
                run = std::make_unique<CheckRun>(pool, env(), spec({1}, kPatience), observer);
                run->start();
                ASSERT_TRUE(m_fs.waitForHeld(c.stuck, kPatience));
                run->cancel();
                break;
        }
        ASSERT_TRUE(m_fs.waitForHeld(c.stuck, kPatience));
        EXPECT_EQ(m_fs.heldNow(), c.stuck);  // still stuck, every one of them
        for (const auto& cell : observer.cells) {
            EXPECT_EQ(cell.second.status, CellStatus::Unreachable);
        }
        // A new probe starts although every place was taken by a stuck one.
        std::promise<void> ran;
        auto started = ran.get_future();
        pool.submit([&ran] { ran.set_value(); });
        ASSERT_EQ(started.wait_for(kPatience), std::future_status::ready);
        expectHealthyRow(pool);
        m_fs.releaseHeld();
        ASSERT_TRUE(pool.waitUntilQuiet(kPatience));
    }
}

TEST_F(ProbePoolHealthTest, AHealthyRowIsRightAfterTwentyChecksOfADeadOne) {
    ProbePool pool(kProbesPerCheckAll);
    m_fs.holdCalls("loc1");
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        Discard observer;
        // Far above what a local directory takes to answer, even on a loaded machine.
        CheckRun run(pool, env(), spec({1, 2}, 300ms), observer);
        run.runToEnd();
        ASSERT_EQ(observer.cells.size(), 6u);
        for (int f = 0; f < 3; ++f) {
            EXPECT_EQ(observer.cells[static_cast<std::size_t>(f)].second.status,
                      CellStatus::Unreachable);
        }
        EXPECT_EQ(observer.cells[3].second.status, CellStatus::Current);
        EXPECT_EQ(observer.cells[4].second.status, CellStatus::Old);
        EXPECT_EQ(observer.cells[5].second.status, CellStatus::CannotAccess);
        EXPECT_FALSE(observer.cells[5].second.timedOut);
    }
    m_fs.releaseHeld();
    ASSERT_TRUE(pool.waitUntilQuiet(kPatience));
}

TEST_F(ProbePoolHealthTest, AThreadThatCannotBeMadeFailsTheRunAndTheNextCheckWorks) {
    std::atomic<bool> failing{true};
    ProbePool pool(kProbesPerCheckAll, testing::failingThreadStarter(failing));
    {
        Discard observer;
        CheckRun run(pool, env(), spec({1, 2}, kPatience), observer);
        try {
            run.runToEnd();
            ADD_FAILURE() << "no failure";
        } catch (const Error& failure) {
            EXPECT_EQ(std::string(failure.what()).rfind("Cannot start a thread for the check: ", 0),
                      0u)
                << failure.what();
        }
        EXPECT_TRUE(observer.cells.empty());
    }  // the run ends without ending the program
    failing = false;
    expectHealthyRow(pool);
    ASSERT_TRUE(pool.waitUntilQuiet(kPatience));
}

TEST_F(ProbePoolHealthTest, AWorkerThatCannotBeReplacedFailsTheNextRun) {
    std::atomic<bool> failing{false};
    ProbePool pool(4, testing::failingThreadStarter(failing));
    m_fs.holdCalls("loc1");
    {
        Discard observer;
        CheckRun run(pool, env(), spec({1}, 100ms), observer);
        run.start();
        ASSERT_TRUE(m_fs.waitForHeld(4, kPatience));
        failing = true;
        run.runToEnd();  // every worker is written off at the deadline; none can be made
        EXPECT_EQ(observer.cells.size(), 3u);
    }
    Discard observer;
    CheckRun next(pool, env(), spec({2}, kPatience), observer);
    EXPECT_THROW(next.runToEnd(), Error);
    m_fs.releaseHeld();
    ASSERT_TRUE(pool.waitUntilQuiet(kPatience));
}

}  // namespace
}  // namespace tavrel
