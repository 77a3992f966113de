/*
 * Runs the row check against recording fakes and asserts both what the cells end up showing and
 * the order of the calls that got them there. A test builds a RowCheck for one row or for the
 * whole view, and runToEnd takes it through begin(), a CheckRun on the fixture's probe pool and
 * the observer that writes to the row. The instrumented file system supplies failures and a log of
 * calls, so what was probed can be told apart from what was shown. Probes run in parallel while
 * rows are filled in sequence, so order is asserted on the view's side only.
 */
#include "check/row_check.h"

#include <map>
#include <set>

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/system.h"
#include "tests/check/check_platform.h"
#include "tests/fixtures/fake_platform.h"
#include "tests/fixtures/temp_dir.h"

namespace tavrel {
namespace {

using testing::FixedClock;
using testing::FixedLocale;
using testing::InstrumentedFileSystem;
using testing::TempDir;
using testing::utcTime;

// Records what the row check does to a row, in order.
class RecordingRow final : public RowView {
public:
    void setPathCaption(const std::string& text) override { log("path " + text); }
    // The map keeps only the last text of a column while the log keeps each one, so a placeholder
    // that has been overwritten can still be asserted.
    void setDateText(int f, const std::string& text) override {
        date[f] = text;
        log("date" + std::to_string(f) + " " + text);
    }
    void setSizeText(int f, const std::string& text) override {
        size[f] = text;
        log("size" + std::to_string(f) + " " + text);
    }
    void showDateTextNormal(int f) override { log("normal" + std::to_string(f)); }
    // A status goes into the map and leaves no event, so the event sequences asserted below do not
    // mention it.
    void showCellStatus(int f, CellStatus s) override { status[f] = s; }
    void repaintPathCaption() override { log("repaint path"); }
    void repaintDateCells() override { log("repaint dates"); }
    void repaintDateCell(int f) override { log("repaint date" + std::to_string(f)); }

    void log(const std::string& entry) { events.push_back(entry); }

    // Keyed by the column number, which starts at 1. Reading with operator[] inserts an empty
    // entry, so a test that asks whether a cell was written at all has to use count().
    std::map<int, std::string> date, size;
    std::map<int, CellStatus> status;
    std::vector<std::string> events;
};

class RecordingMainView final : public CheckAllView {
public:
    // Asking for a row is what counts as visiting it, and it is logged before a cell is written.
    // The map creates the row on first use and keeps references to its elements valid when others
    // are added, so a returned row stays good for the whole run.
    RowView& rowOfSlot(int slot) override {
        checkedSlots.push_back(slot);
        timeline.push_back("row " + std::to_string(slot));
        return rows[slot];
    }
    // Takes a band, the position on the screen, and not a slot number: hiding slot 10 means
    // putting 0 in hiddenBands.
    bool isBandVisible(int band) const override { return !hiddenBands.count(band); }
    void showBusyAnimation(bool visible) override {
        busyVisible = visible;
        events.push_back(visible ? "show" : "hide");
        timeline.push_back(events.back());
    }
    void startBusyAnimation() override {
        // Throws before the flag and the logs change, so a failed start leaves no "start" entry
        // and busyRunning stays false.
        if (failStart) {
            throw Error("Cannot open AVI");
        }
        busyRunning = true;
        events.push_back("start");
        timeline.push_back(events.back());
    }
    void stopBusyAnimation() override {
        busyRunning = false;
        events.push_back("stop");
        timeline.push_back(events.back());
    }

    std::map<int, RecordingRow> rows;
    std::set<int> hiddenBands;
    std::vector<int> checkedSlots;
    std::vector<std::string> events;
    // The animation's events and the rows as they are filled, in one order.
    std::vector<std::string> timeline;
    bool busyVisible = false;
    bool busyRunning = false;
    bool failStart = false;
};

class RowCheckTest : public ::testing::Test, protected testing::CheckPlatform {
protected:
    RowCheckTest() : m_settings(tempLocations(1000)) {}

    // The body runs before the members and the CheckPlatform base are destroyed, so the wait has
    // to be here and not in a later destructor.
    ~RowCheckTest() override {
        // Probes no cell needed may still be running; they use the fixture's file system.
        m_pool.waitUntilQuiet(std::chrono::seconds(30));
    }

    // Runs the check to its end as the window does, waiting for it right here.
    void runToEnd(RowCheck check) {
        // Held in a named local so that it outlives the CheckRun declared after it: locals go in
        // reverse order, on a normal end and when runToEnd() throws. An unnamed result would be
        // destroyed on this line, before a row is filled.
        const RowCheck::InProgress inProgress = check.begin();
        CheckRun run(m_pool, env(), check.spec(), check.observer());
        run.runToEnd();
    }

    ProbePool m_pool{kProbesPerCheckAll};
    CheckSettings m_settings;
};

TEST_F(RowCheckTest, CurrentOldAndMissingFiles) {
    RecordingRow row;
    runToEnd(RowCheck::ofRow(3, m_settings, row));
    EXPECT_EQ(row.date[1], "3/9/2024 1:00:00 PM");
    EXPECT_EQ(row.size[1], "4K");
    EXPECT_EQ(row.status[1], CellStatus::Current);
    EXPECT_EQ(row.date[2], "3/1/2024 1:00:00 PM");
    EXPECT_EQ(row.status[2], CellStatus::Old);
    EXPECT_EQ(row.date[3], "cannot access file");
    EXPECT_EQ(row.size[3], "cannot access file");
    EXPECT_EQ(row.status[3], CellStatus::CannotAccess);
}

TEST_F(RowCheckTest, PlaceholdersShowBeforeTheCellsAreChecked) {
    RecordingRow row;
    runToEnd(RowCheck::ofRow(1, m_settings, row));
    // Nine events make up the opening: three resets, the path and its repaint, three placeholders,
    // and one repaint for the date cells together.
    const std::vector<std::string> head(row.events.begin(), row.events.begin() + 9);
    EXPECT_EQ(head, (std::vector<std::string>{
                        "normal1", "normal2", "normal3", "path " + m_settings.path(1),
                        "repaint path", "date1 Searching File 1...", "date2 Searching File 2...",
                        "date3 Searching File 3...", "repaint dates"}));
    EXPECT_EQ(row.events.back(), "repaint date3");
}

TEST_F(RowCheckTest, AnUnreachableLocationIsShownSoOnEveryCellOfEverySlot) {
    for (int slot : {1, 10}) {
        // Slots count from 1 and the array from 0, so slot 10 is paths[9]. The two slots tried are
        // the lowest and the highest number.
        m_settings.paths[static_cast<std::size_t>(slot - 1)] = (m_dir.path() / "gone").string();
        RecordingRow row;
        runToEnd(RowCheck::ofRow(slot, m_settings, row));
        for (int f = 1; f <= 3; ++f) {
            EXPECT_EQ(row.date[f], "unreachable");
            EXPECT_EQ(row.status[f], CellStatus::Unreachable) << "slot " << slot;
        }
    }
}

TEST_F(RowCheckTest, AnOldCellDoesNotStayOldAfterALaterUnreachableCheck) {
    RecordingRow row;
    runToEnd(RowCheck::ofRow(2, m_settings, row));
    ASSERT_EQ(row.status[2], CellStatus::Old);
    // Slot 2 now points to a directory that does not exist. The second check writes to the same
    // row object, so a status left over from the first would show.
    m_settings.paths[1] = (m_dir.path() / "gone").string();
    runToEnd(RowCheck::ofRow(2, m_settings, row));
    EXPECT_EQ(row.status[2], CellStatus::Unreachable);
}

TEST_F(RowCheckTest, AllColumnsOffTouchesNoFile) {
    m_settings.columnStates.fill(ColumnState::kUnchecked);
    RecordingRow row;
    runToEnd(RowCheck::ofRow(4, m_settings, row));
    EXPECT_TRUE(m_fs.calls().empty());
    for (int f = 1; f <= 3; ++f) {
        // The trailing space belongs to the marker; ColumnState::isOff rejects the word without
        // it.
        EXPECT_EQ(row.date[f], "unchecked ");
        EXPECT_EQ(row.size[f], "");
        EXPECT_EQ(row.status[f], CellStatus::Off);
    }
}

TEST_F(RowCheckTest, FailingCellEndsTheRowAndKeepsPlaceholders) {
    m_fs.failOpen("old.dbf", 5);
    RecordingRow row;
    // Cells are filled in column order, so the failure of column 2 surfaces after column 1 has its
    // result and before column 3 is touched, whatever the probe of column 3 has done by then.
    EXPECT_THROW(runToEnd(RowCheck::ofRow(5, m_settings, row)), InOutError);
    EXPECT_EQ(row.date[1], "3/9/2024 1:00:00 PM");
    EXPECT_EQ(row.date[2], "Searching File 2...");
    EXPECT_EQ(row.status.count(2), 0u);  // the failing cell shows no status
    EXPECT_EQ(row.date[3], "Searching File 3...");
    EXPECT_EQ(row.size.count(2), 0u);
}

TEST_F(RowCheckTest, CheckAllVisitsVisibleBandsInOrder) {
    RecordingMainView view;
    view.hiddenBands = {0, 6};  // slots 10 and 3
    runToEnd(RowCheck::ofAllRows(m_settings, view));
    // The full sequence is 7, 1, 2, 3, 10, 4, 5, 6, 8, 9; without 3 and 10 the other eight keep
    // their order.
    EXPECT_EQ(view.checkedSlots, (std::vector<int>{7, 1, 2, 4, 5, 6, 8, 9}));
    EXPECT_EQ(view.events, (std::vector<std::string>{"show", "start", "stop", "hide"}));
    // Directory tests of each visible location and none of the hidden ones; the probes
    // run in parallel, so their order is not the rows' order.
    std::set<std::string> dirs;
    for (const auto& call : m_fs.calls()) {
        if (call.kind == "isDirectory") {
            dirs.insert(call.path);
        }
    }
    std::set<std::string> expected;
    for (int slot : view.checkedSlots) {
        expected.insert(m_settings.path(slot));
    }
    EXPECT_EQ(dirs, expected);
}

TEST_F(RowCheckTest, CheckAllEndsOnAFailureWithTheAnimationStoppedAndHidden) {
    m_fs.failOpen("loc2/current.dbf", 32);
    RecordingMainView view;
    try {
        runToEnd(RowCheck::ofAllRows(m_settings, view));
        ADD_FAILURE() << "no failure";
    } catch (const InOutError& e) {
        EXPECT_STREQ(e.what(), "I/O error 32");
    }
    // Slot 2 comes third in the sequence. Its row has been asked for when its cell fails, so it is
    // listed, and no later row is.
    EXPECT_EQ(view.checkedSlots, (std::vector<int>{7, 1, 2}));
    EXPECT_FALSE(view.busyRunning);
    EXPECT_FALSE(view.busyVisible);
}

// The animation plays for the whole run: shown and started before the first row is
// filled, stopped and hidden only after the last one, whether the run ends or fails.
TEST_F(RowCheckTest, CheckAllPlaysTheAnimationForTheWholeRun) {
    const struct {
        const char* failingOpen;  // none: every row is checked
        std::vector<std::string> rows;
    } cases[] = {
        {nullptr,
         {"row 7", "row 1", "row 2", "row 3", "row 10", "row 4", "row 5", "row 6", "row 8",
          "row 9"}},
        {"loc2/current.dbf", {"row 7", "row 1", "row 2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failingOpen ? c.failingOpen : "no failure");
        if (c.failingOpen) {
            // Both cases share one file system, so the run without a failure has to come before
            // this one is set up.
            m_fs.failOpen(c.failingOpen, 32);
        }
        RecordingMainView view;
        std::vector<std::string> expected{"show", "start"};
        expected.insert(expected.end(), c.rows.begin(), c.rows.end());
        expected.insert(expected.end(), {"stop", "hide"});
        if (c.failingOpen) {
            EXPECT_THROW(runToEnd(RowCheck::ofAllRows(m_settings, view)), InOutError);
        } else {
            runToEnd(RowCheck::ofAllRows(m_settings, view));
        }
        EXPECT_EQ(view.timeline, expected);
    }
}

TEST_F(RowCheckTest, CheckAllEndsBeforeAnyRowWhenTheAnimationCannotStart) {
    RecordingMainView view;
    view.failStart = true;
    // The area is shown first and the start then throws, before a row or a file is touched. No
    // hide follows, which is why busyVisible is still true below.
    EXPECT_THROW(runToEnd(RowCheck::ofAllRows(m_settings, view)), Error);
    EXPECT_TRUE(view.checkedSlots.empty());
    EXPECT_TRUE(m_fs.calls().empty());
    EXPECT_TRUE(view.busyVisible);  // the empty animation area stays visible
}

}  // namespace
}  // namespace tavrel
