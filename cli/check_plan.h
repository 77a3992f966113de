#pragma once
// What a monitoring check checks, read from the settings as the main window reads them:
// the file names and their column switches, the paths, the threshold, which rows are
// visible, and how long to wait for each probe.

#include <array>
#include <vector>

#include "check/slots.h"
#include "settings/settings_store.h"

namespace tavrel::cli {

struct CheckPlan {
    CheckSettings settings;  // file names, paths, threshold, column states and deadline
    std::array<bool, kLocationSlotCount> visible{};  // index = slot - 1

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

}  // namespace tavrel::cli
