#pragma once
// The fixed sets of slots Tavrel checks: ten locations, three files, and the table that
// binds each location slot to its settings, its row and its place in the Check All order.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "settings/location_timeout.h"
#include "settings/setting_values.h"

namespace tavrel {

constexpr int kLocationSlotCount = Setting::kLocationCount;
constexpr int kFileSlotCount = Setting::kFileCount;

// Status texts of a cell, exactly as shown.
inline constexpr const char* kUnreachable = "unreachable";
inline constexpr const char* kCannotAccessFile = "cannot access file";

// The text of a file column that is switched on or off; the only in-memory record of
// the switch (the stored switch is Setting::columnSwitch). A column is off exactly when
// its text equals kUnchecked, trailing space included.
namespace ColumnState {
inline constexpr const char* kUnchecked = "unchecked ";
std::string searching(int fileSlot);  // "Searching File 1..." .. "Searching File 3..."
bool isOff(const std::string& state);
}  // namespace ColumnState

// What checking one file slot at one location yields.
struct CellResult {
    std::string dateText;
    std::string sizeText;
    bool old = false;
    friend bool operator==(const CellResult&, const CellResult&) = default;
};

// The in-memory copy of the settings the checks use.
struct CheckSettings {
    std::array<std::string, kFileSlotCount> fileNames;
    std::array<std::string, kLocationSlotCount> paths;  // index = slot - 1
    std::int32_t daysTooOld = 0;
    std::array<std::string, kFileSlotCount> columnStates;  // index = file slot - 1
    // How long a check waits for one file-system probe.
    int locationTimeoutSeconds = kDefaultLocationTimeoutSeconds;

    const std::string& path(int slot) const { return paths.at(slot - 1); }
    const std::string& fileName(int fileSlot) const { return fileNames.at(fileSlot - 1); }
    const std::string& columnState(int fileSlot) const { return columnStates.at(fileSlot - 1); }
};

// One row of the slot table.
struct SlotTableRow {
    int slot;
    int band;              // 0 = top row
    int checkAllPosition;  // 1 = first visited
};

namespace SlotTable {
const SlotTableRow& row(int slot);
int bandOfSlot(int slot);
int slotOfBand(int band);
// The slot whose row the row switch number n governs (Setting::slotGovernedByRowSwitch);
// throws std::out_of_range for a number that is no switch's.
int slotGovernedByVisibility(int valueNumber);
// The slots in the order Check All visits them: 7, 1, 2, 3, 10, 4, 5, 6, 8, 9.
std::vector<int> checkAllSequence();
}  // namespace SlotTable

// The short caption of a row, derived from its path: the server of a UNC path, the
// server of a server/volume:directory path, or "<drive> Drive".
std::string StripServer(const std::string& path);

}  // namespace tavrel
