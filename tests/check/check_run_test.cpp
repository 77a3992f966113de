#include "check/check_run.h"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "check/row_check.h"
#include "platform/errors.h"
#include "platform/system.h"
#include "tests/check/check_platform.h"
#include "tests/fixtures/fake_platform.h"
#include "tests/fixtures/one_cell_check.h"
#include "tests/fixtures/temp_dir.h"

namespace tavrel {
namespace {

using namespace std::chrono_literals;
using testing::FixedClock;
using testing::FixedLocale;
using testing::InstrumentedFileSystem;
using testing::setModified;
using testing::TempDir;
using testing::utcTime;

constexpr auto kPatience = 30s;  // how long a test waits for something that must happen

// Writes down what a run hands on, in order.
class RecordingObserver final : public CheckRunObserver {
public:
    void rowStarted(int slot, const std::string& path,
                    const std::array<std::string, kFileSlotCount>& states) override {
        log.push_back("row " + std::to_string(slot) + " " + path + " [" + states[0] + "|" +
                      states[1] + "|" + states[2] + "]");
    }
    void cellChecked(int slot, int fileSlot, const CellOutcome& outcome) override {
        log.push_back(cellEntry(slot, fileSlot, outcome.result));
        outcomes.push_back(outcome);
    }
    static std::string cellEntry(int slot, int fileSlot, const CellResult& r) {
        return "cell " + std::to_string(slot) + "." + std::to_string(fileSlot) + " " + r.dateText +
               " | " + r.sizeText + (r.old ? " old" : "");
    }

    std::vector<std::string> log;
    std::vector<CellOutcome> outcomes;
};

class CheckRunTest : public ::testing::Test, protected testing::CheckPlatform {
protected:
    CheckRunTest() : m_settings(tempLocations(1500000)) {}

    ~CheckRunTest() override {
        m_fs.releaseHeld();
        // Abandoned workers finish on their own; they use the fixture's file system.
        m_pool.waitUntilQuiet(kPatience);
    }

    CheckRunSpec spec(std::vector<int> slots, OnFailure onFailure = OnFailure::Stop) {
        CheckRunSpec s;
        s.locationSlots = std::move(slots);
        s.settings = m_settings;
        s.deadline = m_deadline;
        s.onFailure = onFailure;
        return s;
    }

    // What checking the cells one after the other, on this thread, hands on.
    std::vector<std::string> oneAfterTheOther(const std::vector<int>& slots) {
        std::vector<std::string> log;
        for (int slot : slots) {
            RecordingObserver row;
            row.rowStarted(slot, m_settings.path(slot), m_settings.columnStates);
            log.push_back(row.log.front());
            for (int f = 1; f <= kFileSlotCount; ++f) {
                const CellCheckInput input{m_settings.path(slot), m_settings.fileName(f),
                                           m_settings.columnState(f), m_settings.daysTooOld};
                log.push_back(RecordingObserver::cellEntry(
                    slot, f, testing::checkOneCellResult(env(), input)));
            }
        }
        return log;
    }

    ProbePool m_pool{kProbesPerCheckAll};
    CheckSettings m_settings;
    std::chrono::milliseconds m_deadline = kPatience;
};

TEST_F(CheckRunTest, HandsOnWhatCheckingOneCellAfterTheOtherGives) {
    // Every kind of cell: current, old, missing; a location that is a file; one that is
    // gone; the local-drive slot; a file name that names a directory.
    m_settings.paths[2] = m_dir.makeFile("plain-file").string();
    m_settings.paths[4] = (m_dir.path() / "gone").string();
    m_dir.makeDir("loc6/missing.dbf");
    const std::vector<int> slots = SlotTable::checkAllSequence();
    const std::vector<std::string> expected = oneAfterTheOther(slots);

    RecordingObserver observer;
    CheckRun run(m_pool, env(), spec(slots), observer);
    run.runToEnd();
    EXPECT_TRUE(run.finished());
    EXPECT_EQ(observer.log, expected);
}

TEST_F(CheckRunTest, OutcomesCarryTheFactsBehindTheTexts) {
    m_settings.columnStates[2] = ColumnState::kUnchecked;
    m_settings.paths[1] = (m_dir.path() / "gone").string();
    RecordingObserver observer;
    CheckRun run(m_pool, env(), spec({1, 2}), observer);
    run.runToEnd();
    ASSERT_EQ(observer.outcomes.size(), 6u);
    const CellOutcome& current = observer.outcomes[0];
    EXPECT_EQ(current.status, CellStatus::Current);
    EXPECT_EQ(current.bytes, 4321);
    EXPECT_EQ(current.ageDays, 0);  // 11 hours before today's midnight
    EXPECT_EQ(current.stamp, (LocalDateTime{2024, 3, 9, 13, 0, 0}));
    EXPECT_EQ(observer.outcomes[1].status, CellStatus::Old);
    EXPECT_EQ(observer.outcomes[1].ageDays, 8);
    EXPECT_EQ(observer.outcomes[2].status, CellStatus::Off);
    EXPECT_EQ(observer.outcomes[2].result.dateText, "unchecked ");
    EXPECT_EQ(observer.outcomes[3].status, CellStatus::Unreachable);
    EXPECT_FALSE(observer.outcomes[3].timedOut);
}

TEST_F(CheckRunTest, EachLocationIsTestedAtOnceWithEveryLookUp) {
    // Nothing answers until the directory test and the three look-ups of both rows have
    // been asked: they all run together. A file is opened only once its look-up found it.
    m_fs.holdCalls("loc");
    RecordingObserver observer;
    CheckRun run(m_pool, env(), spec({7, 1}), observer);
    run.start();
    ASSERT_TRUE(m_fs.waitForHeld(8, kPatience)) << "held now: " << m_fs.heldNow();
    EXPECT_EQ(m_fs.count("open"), 0);
    EXPECT_FALSE(run.advance());
    EXPECT_EQ(observer.log.size(), 1u);  // the first row's texts only
    m_fs.releaseHeld();
    run.runToEnd();
    // Each location once, and once more after the look-up of the missing file 3, which
    // tells whether the location was still there for that cell.
    EXPECT_EQ(m_fs.count("isDirectory"), 4);
    // Files 1 and 2 are there: each is opened, and looked up again to show the length with
    // its own date where the open tells none. File 3 is missing and is never opened.
#ifdef _WIN32
    EXPECT_EQ(m_fs.count("findFirst"), 10);
#else
    EXPECT_EQ(m_fs.count("findFirst"), 6);
#endif
    EXPECT_EQ(m_fs.count("open"), 4);
    EXPECT_EQ(observer.log.size(), 8u);
}

TEST_F(CheckRunTest, LaterRowsThatAnswerFirstAreShownInOrder) {
    const std::vector<int> slots = SlotTable::checkAllSequence();
    const std::vector<std::string> expected = oneAfterTheOther(slots);
    // The first row in band order is slow; the rest answer at once.
    m_fs.holdCalls("loc7");
    RecordingObserver observer;
    CheckRun run(m_pool, env(), spec(slots), observer);
    run.start();
    ASSERT_TRUE(m_fs.waitForHeld(4, kPatience));
    // Wait until every other row's probes have answered: 9 rows of a directory test,
    // three look-ups and two opens (file 3 is missing, so it is not opened).
    while (run.answered() < 54) {
        run.waitForProgress();
    }
    EXPECT_FALSE(run.advance());
    EXPECT_EQ(observer.log, (std::vector<std::string>{expected.front()}));
    m_fs.releaseHeld();
    run.runToEnd();
    EXPECT_EQ(observer.log, expected);
}

TEST_F(CheckRunTest, AFailedOpenStopsAtThatCellAndLaterRowsAreUntouched) {
    m_fs.failOpen("loc2/old.dbf", 32);
    RecordingObserver observer;
    CheckRun run(m_pool, env(), spec(SlotTable::checkAllSequence()), observer);
    try {
        run.runToEnd();
        ADD_FAILURE() << "no failure";
    } catch (const InOutError& failure) {
        EXPECT_EQ(failure.code(), 32);
        EXPECT_STREQ(failure.what(), "I/O error 32");
    }
    EXPECT_TRUE(run.finished());
    // Slots 7 and 1 complete, then slot 2's texts and its first cell, nothing after.
    ASSERT_EQ(observer.log.size(), 4u + 4u + 2u);
    EXPECT_EQ(observer.log[8].rfind("row 2 ", 0), 0u);
    EXPECT_EQ(observer.log[9].rfind("cell 2.1 3/9/2024", 0), 0u);
    EXPECT_TRUE(run.advance());  // over: nothing more is handed on
    EXPECT_EQ(observer.log.size(), 10u);
}

TEST_F(CheckRunTest, TheMonitoringCheckReportsAFailedOpenAndGoesOn) {
    m_fs.failOpen("loc2/old.dbf", 5);
    RecordingObserver observer;
    CheckRun run(m_pool, env(), spec({2, 3}, OnFailure::Continue), observer);
    run.runToEnd();
    ASSERT_EQ(observer.outcomes.size(), 6u);
    const CellOutcome& failed = observer.outcomes[1];
    EXPECT_EQ(failed.status, CellStatus::Failed);
    EXPECT_EQ(failed.errorCode, 5);
    EXPECT_EQ(failed.errorMessage, "File access denied");
    EXPECT_EQ(failed.result.dateText, "Searching File 2...");  // as a cell that raised
    EXPECT_EQ(failed.result.sizeText, "");
    EXPECT_EQ(failed.ageDays, 8);
    EXPECT_EQ(observer.outcomes[3].status, CellStatus::Current);
}

TEST_F(CheckRunTest, ADeadLocationEndsAtTheDeadlineWithoutWaitingForItsWorkers) {
    m_deadline = 200ms;
    m_fs.holdCalls("loc1");
    RecordingObserver observer;
    CheckRun run(m_pool, env(), spec({1, 2}), observer);
    const auto began = std::chrono::steady_clock::now();
    run.runToEnd();
    const auto took = std::chrono::steady_clock::now() - began;
    EXPECT_GE(took, 200ms);
    // Its own deadline ended it, well short of the patience the other runs here are given
    // as theirs. The bound is that generous on purpose: however loaded the machine, it
    // stretches a 200 ms wait by far less than that.
    EXPECT_LT(took, kPatience);
    // The workers are still stuck in their calls (the directory test and three look-ups):
    // the run did not wait for them.
    EXPECT_EQ(m_fs.heldNow(), 4);
    ASSERT_EQ(observer.outcomes.size(), 6u);
    for (int f = 0; f < 3; ++f) {
        EXPECT_EQ(observer.outcomes[f].status, CellStatus::Unreachable);
        EXPECT_EQ(observer.outcomes[f].result.dateText, "unreachable");
        EXPECT_TRUE(observer.outcomes[f].timedOut);
    }
    EXPECT_EQ(observer.outcomes[3].result.sizeText, "4K");
    // Their late answers are dropped, and a next run has the whole pool again.
    m_fs.releaseHeld();
    ASSERT_TRUE(m_pool.waitUntilQuiet(kPatience));
    EXPECT_EQ(observer.outcomes.size(), 6u);
    RecordingObserver again;
    CheckRun next(m_pool, env(), spec({1}), again);
    next.runToEnd();
    EXPECT_EQ(again.outcomes[0].status, CellStatus::Current);
}

TEST_F(CheckRunTest, TheWholeRunEndsAtItsEndWhateverItsProbesStillWaitFor) {
    // Each probe may wait as long as the patience, and one worker takes the probes one at a
    // time, so the probes queued behind the held one have not even started; the end of the
    // whole run comes first and settles them all.
    ProbePool onePool(1);
    m_fs.holdCalls("loc1");
    RecordingObserver observer;
    CheckRunSpec s = spec({1, 2});
    s.endBy = std::chrono::steady_clock::now() + 200ms;
    CheckRun run(onePool, env(), s, observer);
    run.runToEnd();
    EXPECT_GE(std::chrono::steady_clock::now(), *s.endBy);
    // It ended while its first call was still held.
    EXPECT_GE(m_fs.heldNow(), 1);
    ASSERT_EQ(observer.outcomes.size(), 6u);
    for (const auto& outcome : observer.outcomes) {
        EXPECT_TRUE(outcome.timedOut);
    }
    EXPECT_EQ(observer.outcomes[0].status, CellStatus::Unreachable);
    m_fs.releaseHeld();
    EXPECT_TRUE(onePool.waitUntilQuiet(kPatience));
}

TEST_F(CheckRunTest, AFileThatDoesNotAnswerCannotBeAccessed) {
    m_deadline = 200ms;
    m_fs.holdCalls("loc4/old.dbf");  // its look-up and its open
    RecordingObserver observer;
    CheckRun run(m_pool, env(), spec({4}), observer);
    run.runToEnd();
    ASSERT_EQ(observer.outcomes.size(), 3u);
    EXPECT_EQ(observer.outcomes[0].status, CellStatus::Current);
    EXPECT_EQ(observer.outcomes[1].status, CellStatus::CannotAccess);
    EXPECT_EQ(observer.outcomes[1].result,
              (CellResult{"cannot access file", "cannot access file", false}));
    EXPECT_TRUE(observer.outcomes[1].timedOut);
    EXPECT_EQ(observer.outcomes[2].status, CellStatus::CannotAccess);
    EXPECT_FALSE(observer.outcomes[2].timedOut);
}

TEST_F(CheckRunTest, ACancelledRunHandsOnNothingMore) {
    m_fs.holdCalls("loc3");
    RecordingObserver observer;
    CheckRun run(m_pool, env(), spec({3, 4}), observer);
    run.start();
    ASSERT_TRUE(m_fs.waitForHeld(4, kPatience));
    EXPECT_FALSE(run.advance());
    run.cancel();
    EXPECT_TRUE(run.advance());
    EXPECT_FALSE(run.nextDeadline().has_value());
    EXPECT_EQ(observer.log.size(), 1u);
}

TEST_F(CheckRunTest, ColumnsThatAreOffAreNeverProbed) {
    m_settings.columnStates = {ColumnState::kUnchecked, ColumnState::searching(2),
                               ColumnState::kUnchecked};
    RecordingObserver observer;
    CheckRun run(m_pool, env(), spec({5}), observer);
    run.runToEnd();
    EXPECT_EQ(m_fs.count("isDirectory"), 1);
#ifdef _WIN32
    EXPECT_EQ(m_fs.count("findFirst"), 2);  // the look-up, and again after the open
#else
    EXPECT_EQ(m_fs.count("findFirst"), 1);  // the open tells the date: no second look-up
#endif
    EXPECT_EQ(m_fs.count("open"), 1);
    m_fs.clear();
    m_settings.columnStates.fill(ColumnState::kUnchecked);
    RecordingObserver none;
    CheckRun off(m_pool, env(), spec({5}), none);
    off.runToEnd();
    EXPECT_TRUE(m_fs.calls().empty());
    EXPECT_EQ(none.log.size(), 4u);
}

// The pool on its own.
TEST(ProbePoolTest, RunsAtMostItsBoundAndReplacesAnAbandonedWorker) {
    TempDir dir;
    auto system = makeSystemFileSystem();
    InstrumentedFileSystem fs(*system);
    fs.holdCalls("stuck");
    ProbePool pool(2);
    std::vector<std::shared_ptr<ProbePool::Ticket>> tickets;
    for (int i = 0; i < 3; ++i) {
        tickets.push_back(pool.submit([&fs] { fs.isDirectory("/stuck"); }));
    }
    ASSERT_TRUE(fs.waitForHeld(2, kPatience));
    EXPECT_EQ(pool.threadCount(), 2u);
    EXPECT_EQ(fs.heldNow(), 2);
    // Giving up on a running probe frees its place; the queued one starts.
    pool.abandon(tickets[0]);
    ASSERT_TRUE(fs.waitForHeld(3, kPatience));
    EXPECT_EQ(pool.threadCount(), 3u);
    // A withdrawn probe that has not started never runs.
    bool ran = false;
    auto queued = pool.submit([&ran] { ran = true; });
    pool.withdraw(queued);
    fs.releaseHeld();
    ASSERT_TRUE(pool.waitUntilQuiet(kPatience));
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace tavrel
