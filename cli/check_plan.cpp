#include "cli/check_plan.h"

#include "platform/errors.h"
#include "settings/location_timeout.h"

namespace tavrel::cli {

bool CheckPlan::isColumnOn(int fileSlot) const {
    return !ColumnState::isOff(settings.columnState(fileSlot));
}

std::vector<int> CheckPlan::checkOrder() const {
    std::vector<int> slots;
    for (const int slot : SlotTable::checkAllSequence()) {
        if (isVisible(slot)) {
            slots.push_back(slot);
        }
    }
    return slots;
}

std::vector<int> CheckPlan::bandOrder() const {
    std::vector<int> slots;
    for (int band = 0; band < kLocationSlotCount; ++band) {
        const int slot = SlotTable::slotOfBand(band);
        if (isVisible(slot)) {
            slots.push_back(slot);
        }
    }
    return slots;
}

CheckPlan readCheckPlan(SettingsKey& key) {
    // The window writes its fallback defaults in this case; a reader must not, and there
    // is nothing to check.
    if (!key.valueExists("FileName")) {
        throw Error("no settings are stored (\"FileName\" is missing)");
    }
    CheckPlan plan;
    CheckSettings& settings = plan.settings;
    for (int f = 1; f <= kFileSlotCount; ++f) {
        settings.fileNames[static_cast<std::size_t>(f - 1)] =
            key.readString(SlotTable::fileNameSetting(f));
    }
    for (int slot = 1; slot <= kLocationSlotCount; ++slot) {
        settings.paths[static_cast<std::size_t>(slot - 1)] =
            key.readString(SlotTable::pathSetting(slot));
    }
    settings.daysTooOld = key.readInteger("NumDayTooOld");
    // "UNC1Bar" .. "UNC10Bar" in this order; each governs the row of its slot.
    for (int n = 1; n <= kLocationSlotCount; ++n) {
        const int slot = SlotTable::slotGovernedByVisibility(n);
        plan.visible[static_cast<std::size_t>(slot - 1)] =
            key.readString(SlotTable::visibilitySetting(slot)) == "True";
    }
    for (int f = 1; f <= kFileSlotCount; ++f) {
        settings.columnStates[static_cast<std::size_t>(f - 1)] =
            key.readString(SlotTable::columnSwitchSetting(f)) == "true"
                ? ColumnState::searching(f)
                : std::string(ColumnState::kColumnOff);
    }
    settings.locationTimeoutSeconds = locationTimeoutSeconds(key);
    return plan;
}

}  // namespace tavrel::cli
