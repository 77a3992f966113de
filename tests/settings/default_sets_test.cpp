/*
 * Checks the three sets of default settings against lists built here: which values each set
 * writes, in what order, of which type, and what it leaves untouched. The parameterized tests run
 * a set through a SettingsKey opened on an in-memory registry, then compare the registry's log of
 * writes and read the values back. The remaining tests cover the default server names and the
 * differences between the sets. The expected lists take the server names from the program's own
 * functions, so those names are checked separately.
 */
#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "settings/settings_store.h"
#include "tests/fixtures/fake_platform.h"

namespace tavrel {
namespace {

using testing::MemoryRegistry;
using Expected = std::variant<std::string, std::int32_t>;

// The alternative held by the variant also says which type the stored value must have: text or a
// 32-bit number.
struct Write {
    std::string name;
    Expected value;
};

enum class Set { Startup, Window, Dialog };

void PrintTo(Set set, std::ostream* os) {
    switch (set) {
        case Set::Startup:
            *os << "the start-up set";
            return;
        case Set::Window:
            *os << "the window's fallback set";
            return;
        case Set::Dialog:
            *os << "the dialog's fallback set";
            return;
    }
}

// Puts the two leading backslashes before the server, and the tail brings its own: "S" with "\SYS"
// gives "\\S\SYS".
std::string unc(const std::string& server, const std::string& tail) {
    return "\\\\" + server + tail;
}

// Every write of a set, in order, built from the table of defaults.
std::vector<Write> expectedWrites(Set set) {
    // The lists come to 34 writes for the start-up set, 33 for the window's and 30 for the
    // dialog's. The entries must stay in the order of the program's writes, because the test
    // compares the log position by position.
    std::vector<Write> writes = {{"Launched", 1},
                                 {"FileName", std::string("\\pstudent.dbf")},
                                 {"FileName2", std::string("\\student.dbf")},
                                 {"FileName3", std::string("\\cstatus.dbf")}};
    for (int slot = 1; slot <= 9; ++slot) {
        std::string server = defaultServerName(slot);
        // The dialog's set names a different server for slot 8; the path behind the server stays
        // the same.
        if (slot == 8 && set == Set::Dialog) {
            server = defaultDialogServerNameOfSlot8();
        }
        // Slot 7 is the one server slot with a path of its own.
        writes.push_back({"UNC" + std::to_string(slot),
                          unc(server, slot == 7 ? "\\SYS\\crsdata" : "\\SYS\\prod\\prgdata")});
    }
    writes.push_back({"UNC10", unc(defaultWorkstationName(), "\\c\\prod\\prgdata")});
    writes.push_back({"ColorOld", std::string("clOlive")});
    writes.push_back({"ColorDefault", std::string("clBlue")});
    writes.push_back({"ColorHeading", std::string(set == Set::Startup ? "clSilver" : "clRed")});
    writes.push_back({"ColorWarning", std::string("clRed")});
    writes.push_back({"ColorHeading3D", std::string("True")});
    writes.push_back({"NumDayTooOld", 2});
    if (set == Set::Startup) {
        writes.push_back({"WindowSize", 342});
    }
    // These values are written as "true" in lower case, unlike the "True" of the other flags, and
    // the comparison is exact.
    if (set != Set::Dialog) {
        for (int column = 1; column <= 3; ++column) {
            writes.push_back({"FileNameCheckBox" + std::to_string(column), std::string("true")});
        }
    }
    for (int slot = 1; slot <= 10; ++slot) {
        writes.push_back({"UNC" + std::to_string(slot) + "Bar", std::string("True")});
    }
    return writes;
}

void writeSet(SettingsKey& key, Set set) {
    switch (set) {
        case Set::Startup:
            key.writeStartupDefaults();
            break;
        case Set::Window:
            key.writeWindowFallbackDefaults();
            break;
        case Set::Dialog:
            key.writeDialogFallbackDefaults();
            break;
    }
}

class DefaultSet : public ::testing::TestWithParam<Set> {};

TEST_P(DefaultSet, WritesItsValuesOnceEachInTheFixedOrder) {
    MemoryRegistry registry;
    SettingsStore store(registry);
    {
        // The key lives in a block of its own, so it is gone before the log is examined and a new
        // one is opened for reading back.
        SettingsKey key = store.open();
        writeSet(key, GetParam());
    }
    const auto writes = expectedWrites(GetParam());
    std::vector<std::string> names;
    for (const auto& write : writes) {
        names.push_back(write.name);
    }
    // Compares the whole sequence, so a missing, repeated, additional or misplaced write fails.
    EXPECT_THAT(registry.writeLog(), ::testing::ElementsAreArray(names));
    // Has to come before the next open, which would raise the count.
    EXPECT_EQ(registry.openings(), 1);

    SettingsKey key = store.open();
    for (const auto& write : writes) {
        SCOPED_TRACE(write.name);
        // Text must be stored with type 1 and a number with type 4, so a number written as text
        // fails even if it reads back correctly.
        if (const auto* text = std::get_if<std::string>(&write.value)) {
            EXPECT_EQ(registry.get(write.name)->type, 1u);
            EXPECT_EQ(key.readString(write.name), *text);
        } else {
            EXPECT_EQ(registry.get(write.name)->type, 4u);
            EXPECT_EQ(key.readInteger(write.name), std::get<std::int32_t>(write.value));
        }
    }
}

TEST_P(DefaultSet, LeavesEveryOtherValueAlone) {
    MemoryRegistry registry;
    // Both stored values differ from the defaults, 500 against 342 and "false" against "true", so
    // that an overwrite can be seen.
    registry.putNumber("WindowSize", 500);
    registry.putString("FileNameCheckBox2", "false");
    registry.putNumber("Build", 7);
    registry.putString("Unrelated", "kept");
    SettingsStore store(registry);
    SettingsKey key = store.open();
    writeSet(key, GetParam());
    EXPECT_EQ(key.readInteger("Build"), 7);
    EXPECT_EQ(key.readString("Unrelated"), "kept");
    // The start-up set keeps what is stored; the fallbacks write over their own values.
    EXPECT_EQ(key.readInteger("WindowSize"), 500);
    // The start-up set finds a value and keeps it, the window's set replaces it with "true", and
    // the dialog's set does not write this name at all.
    EXPECT_EQ(key.readString("FileNameCheckBox2"), GetParam() == Set::Window ? "true" : "false");
}

INSTANTIATE_TEST_SUITE_P(Sets, DefaultSet,
                         ::testing::Values(Set::Startup, Set::Window, Set::Dialog),
                         [](const auto& info) {
                             // Parameter names in GoogleTest must be unique and made of letters
                             // and digits, so the printed descriptions with their blanks and
                             // apostrophes cannot be used here.
                             switch (info.param) {
                                 case Set::Startup:
                                     return std::string("Startup");
                                 case Set::Window:
                                     return std::string("WindowFallback");
                                 case Set::Dialog:
                                     return std::string("DialogFallback");
                             }
                             return std::string();
                         });

TEST(DefaultSets, WindowFallbackLeavesAMissingWindowSizeMissing) {
    MemoryRegistry registry;
    SettingsStore store(registry);
    SettingsKey key = store.open();
    // Both fallbacks run on the same empty registry, so one check shows that neither creates the
    // value.
    key.writeWindowFallbackDefaults();
    key.writeDialogFallbackDefaults();
    EXPECT_FALSE(key.valueExists("WindowSize"));
}

TEST(DefaultSets, ServerNamesAreDistinctSiteNames) {
    std::set<std::string> names;
    for (int slot = 1; slot <= 9; ++slot) {
        const std::string name = defaultServerName(slot);
        EXPECT_FALSE(name.empty()) << slot;
        // A backslash in the name would break the network path that is built from it.
        EXPECT_EQ(name.find('\\'), std::string::npos) << name;
        names.insert(name);
    }
    names.insert(defaultWorkstationName());
    names.insert(defaultDialogServerNameOfSlot8());
    // Nine servers, the workstation and the dialog's replacement for slot 8 make 11, provided no
    // two are equal.
    EXPECT_EQ(names.size(), 11u);
    // Slot 10 belongs to the workstation, and the numbers just outside 1 to 10 give an empty name
    // rather than an error.
    EXPECT_EQ(defaultServerName(10), defaultWorkstationName());
    EXPECT_EQ(defaultServerName(0), "");
    EXPECT_EQ(defaultServerName(11), "");
}

TEST(DefaultSets, OnlyTheDialogFallbackMovesSlotEight) {
    // Two registries keep the sets apart; in a shared one the second set would write over the
    // paths of the first.
    MemoryRegistry startup, dialog;
    SettingsStore(startup).open().writeStartupDefaults();
    SettingsStore(dialog).open().writeDialogFallbackDefaults();
    SettingsStore a(startup), b(dialog);
    for (int slot = 1; slot <= 10; ++slot) {
        const std::string name = "UNC" + std::to_string(slot);
        // Slot 8 has to differ and the other nine have to match, so a change to one set's paths
        // alone is noticed.
        if (slot == 8) {
            EXPECT_NE(a.open().readString(name), b.open().readString(name));
        } else {
            EXPECT_EQ(a.open().readString(name), b.open().readString(name)) << name;
        }
    }
}

}  // namespace
}  // namespace tavrel
