#pragma once
// What a monitoring check checks, read from the settings as the main window reads them:
// the file names and their column switches, the paths, the threshold, which rows are
// visible, and how long to wait for each probe.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "check/slots.h"
#include "settings/settings_store.h"

namespace tavrel::cli {

struct CheckPlan {
    CheckSettings settings;  // file names, paths, threshold, column states and deadline
    std::array<bool, kLocationSlotCount> visible{};  // index = slot - 1
    // Locations named on the command line are checked and shown in the order given.
    std::optional<std::vector<int>> namedOrder;

    bool isVisible(int slot) const { return visible.at(static_cast<std::size_t>(slot - 1)); }
    bool isColumnOn(int fileSlot) const;
    // The visible slots in the order Check All visits them.
    std::vector<int> checkOrder() const;
    // The visible slots top to bottom, as the window shows them.
    std::vector<int> bandOrder() const;
};

// Reads the plan; never writes. Throws Error when the store holds no settings (it has
// never been set up by the program), RegistryError when a value cannot be read.
CheckPlan readCheckPlan(SettingsKey& key);

// A plan with nothing stored: the default threshold and deadline, every column off and
// every row hidden, for files and locations that the command line names.
CheckPlan planWithoutStore();

// The files and locations named on the command line take the place of the stored ones:
// files fill the file slots from 1 (their columns on, the others off), locations the
// location slots from 1 (shown, the others hidden), each path stored as the preferences
// dialog stores one, with a backslash at its end. Empty lists leave the plan's own.
void nameFilesAndLocations(CheckPlan& plan, const std::vector<std::string>& files,
                           const std::vector<std::string>& locations);

}  // namespace tavrel::cli
