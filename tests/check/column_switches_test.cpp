/*
 * Switches file columns on and off against an in-memory registry and checks that three records of
 * a switch agree: the column's state text in the settings, the "true" or "false" stored under
 * FileNameCheckBox plus the column number, and the check box and date cells of the view. A flip
 * takes its direction from the state text. The recording view keeps what it was last told for each
 * column, so a test can also see that it was told nothing.
 */
#include "check/column_switches.h"

#include <map>

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "tests/fixtures/fake_platform.h"

namespace tavrel {
namespace {

class RecordingSwitchView final : public ColumnSwitchView {
public:
    void setColumnBoxChecked(int f, bool checked) override { boxChecked[f] = checked; }
    void setDateCellsEnabled(int f, bool enabled) override { cellsEnabled[f] = enabled; }
    // A column has an entry only once the view was told about it. Reading with [] adds a false
    // entry, so checks for silence use count() or empty().
    std::map<int, bool> boxChecked, cellsEnabled;
};

class ColumnSwitchesTest : public ::testing::Test {
protected:
    ColumnSwitchesTest() : m_store(m_registry) {
        // Columns count from 1 and the array from 0, so column 2 lies at index 1.
        for (int f = 1; f <= kFileSlotCount; ++f) {
            m_settings.columnStates[static_cast<std::size_t>(f - 1)] = ColumnState::searching(f);
        }
    }
    std::string stored(const std::string& name) { return m_store.open().readString(name); }

    testing::MemoryRegistry m_registry;
    SettingsStore m_store;
    CheckSettings m_settings;
    RecordingSwitchView m_view;
};

TEST_F(ColumnSwitchesTest, FlipOffThenOnAgain) {
    flipColumn(2, m_store, m_settings, m_view);
    EXPECT_EQ(m_settings.columnState(2), "unchecked ");
    EXPECT_EQ(stored("FileNameCheckBox2"), "false");
    EXPECT_FALSE(m_view.boxChecked[2]);
    EXPECT_FALSE(m_view.cellsEnabled[2]);

    flipColumn(2, m_store, m_settings, m_view);
    EXPECT_EQ(m_settings.columnState(2), "Searching File 2...");
    EXPECT_EQ(stored("FileNameCheckBox2"), "true");
    EXPECT_TRUE(m_view.boxChecked[2]);
    EXPECT_TRUE(m_view.cellsEnabled[2]);
    // The other columns are untouched.
    EXPECT_EQ(m_settings.columnState(1), "Searching File 1...");
    EXPECT_FALSE(m_view.boxChecked.count(1));
}

TEST_F(ColumnSwitchesTest, FlipIsDecidedByTheColumnStateOnly) {
    m_settings.columnStates[0] = "unchecked";  // no trailing space: on
    flipColumn(1, m_store, m_settings, m_view);
    EXPECT_EQ(m_settings.columnState(1), "unchecked ");
    EXPECT_EQ(stored("FileNameCheckBox1"), "false");
}

TEST_F(ColumnSwitchesTest, EachSwitchIsItsOwnOpening) {
    // stored() opens the store too, so calling it between the two counts would raise the
    // difference.
    const int before = m_registry.openings();
    switchColumnOn(3, m_store, m_settings, m_view);
    switchColumnOff(3, m_store, m_settings, m_view);
    EXPECT_EQ(m_registry.openings() - before, 2);
    EXPECT_EQ(m_registry.writeLog(),
              (std::vector<std::string>{"FileNameCheckBox3", "FileNameCheckBox3"}));
}

TEST_F(ColumnSwitchesTest, RefusedWriteKeepsThePreviousState) {
    m_registry.refuseWrites(true);
    // The registry write has to come before the settings and the view change: when it throws, both
    // must still hold what they held before.
    try {
        flipColumn(1, m_store, m_settings, m_view);
        ADD_FAILURE() << "no failure";
    } catch (const RegistryError& e) {
        EXPECT_STREQ(e.what(), "Failed to set data for 'FileNameCheckBox1'");
    }
    EXPECT_EQ(m_settings.columnState(1), "Searching File 1...");
    EXPECT_TRUE(m_view.boxChecked.empty());
    EXPECT_TRUE(m_view.cellsEnabled.empty());
}

TEST_F(ColumnSwitchesTest, StoredSwitchesAreAppliedAndOnlyOddTextsStoredAgain) {
    const struct {
        const char* stored;
        bool on;
        bool rewritten;  // with "false" or "true"
    } cases[] = {{"true", true, false},
                 {"false", false, false},
                 {"True", false, true},
                 {"", false, true},
                 {"yes", false, true}};
    for (const auto& c : cases) {
        // The registry lives through all the cases. Without clearing, the write for "True" would
        // still be in the log and make the count for the empty text 2 instead of 1.
        m_registry.clearWriteLog();
        RecordingSwitchView view;
        applyStoredColumnSwitch(2, c.stored, m_store, m_settings, view);
        EXPECT_EQ(view.boxChecked[2], c.on) << c.stored;
        EXPECT_EQ(view.cellsEnabled[2], c.on) << c.stored;
        EXPECT_EQ(ColumnState::isOff(m_settings.columnState(2)), !c.on) << c.stored;
        EXPECT_EQ(m_registry.writeLog().size(), c.rewritten ? 1u : 0u) << c.stored;
        if (c.rewritten) {
            EXPECT_EQ(stored("FileNameCheckBox2"), "false") << c.stored;
        }
    }
}

}  // namespace
}  // namespace tavrel
