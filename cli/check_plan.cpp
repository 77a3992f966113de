/*
 * Builds the plan a check follows, from the store, from defaults or from names on the command
 * line. A plan starts in readCheckPlan or planWithoutStore; nameFilesAndLocations may then
 * overwrite its files, its locations or both. When the plan is queried, namedOrder decides the
 * rows if it is set, and otherwise the visible flags filter a fixed sequence of slots. Slots count
 * from 1 and the arrays from 0, hence the repeated slot - 1.
 */
#include "cli/check_plan.h"

#include "check/check_settings_reader.h"
#include "platform/errors.h"
#include "settings/location_timeout.h"
#include "settings/setting_values.h"

namespace tavrel::cli {

bool CheckPlan::isColumnOn(int fileSlot) const {
    return !ColumnState::isOff(settings.columnState(fileSlot));
}

std::vector<int> CheckPlan::checkOrder() const {
    if (namedOrder) {
        return *namedOrder;
    }
    std::vector<int> slots;
    for (const int slot : SlotTable::checkAllSequence()) {
        if (isVisible(slot)) {
            slots.push_back(slot);
        }
    }
    return slots;
}

// Differs from checkOrder only in the sequence it filters: bands count from 0, and slotOfBand
// gives the slot shown there. With named locations both return the same list.
std::vector<int> CheckPlan::bandOrder() const {
    if (namedOrder) {
        return *namedOrder;
    }
    std::vector<int> slots;
    for (int band = 0; band < kLocationSlotCount; ++band) {
        const int slot = SlotTable::slotOfBand(band);
        if (isVisible(slot)) {
            slots.push_back(slot);
        }
    }
    return slots;
}

namespace {

// The plan's own use of the switches: which rows Check All visits, which columns it fills.
void takeSwitches(StoredSettingsReader& reader, CheckPlan& plan) {
    // The number of a row switch is not used as a slot directly; slotGovernedByVisibility
    // translates it first.
    reader.takeRowSwitches([&plan](int valueNumber, bool shown) {
        const int slot = SlotTable::slotGovernedByVisibility(valueNumber);
        plan.visible.at(static_cast<std::size_t>(slot - 1)) = shown;
    });
    // Only the text kColumnSwitchOn turns a column on; any other stored text leaves it unchecked.
    reader.take(Setting::kColumnSwitches, [&plan](int fileSlot, const std::string& text) {
        plan.settings.columnStates.at(static_cast<std::size_t>(fileSlot - 1)) =
            text == Setting::kColumnSwitchOn ? ColumnState::searching(fileSlot)
                                             : std::string(ColumnState::kUnchecked);
    });
}

}  // namespace

CheckPlan readCheckPlan(SettingsKey& key) {
    // The window writes its fallback defaults in this case; a reader must not, and there
    // is nothing to check.
    if (!Setting::fileName(1).exists(key)) {
        throw Error("no settings are stored (\"FileName\" is missing)");
    }
    CheckPlan plan;
    StoredSettingsReader reader;
    // The callbacks registered here keep a reference to the plan, so it has to live until
    // readStoredSettings, the first call to get the key, has run.
    takeCheckSettings(reader, plan.settings);
    takeSwitches(reader, plan);
    readStoredSettings(key, reader);
    return plan;
}

}  // namespace tavrel::cli

namespace tavrel::cli {

CheckPlan planWithoutStore() {
    CheckPlan plan;
    plan.settings.daysTooOld = Setting::kDaysTooOld.startupDefault;
    plan.settings.locationTimeoutSeconds = kDefaultLocationTimeoutSeconds;
    for (auto& state : plan.settings.columnStates) {
        state = ColumnState::kUnchecked;
    }
    return plan;
}

void nameFilesAndLocations(CheckPlan& plan, const std::vector<std::string>& files,
                           const std::vector<std::string>& locations) {
    if (!files.empty()) {
        for (int f = 1; f <= kFileSlotCount; ++f) {
            const auto index = static_cast<std::size_t>(f - 1);
            const bool named = index < files.size();
            // Slots beyond the names given are cleared too: with two files, slot 3 loses its
            // stored name and its column goes off.
            plan.settings.fileNames.at(index) = named ? files[index] : std::string();
            plan.settings.columnStates.at(index) =
                named ? ColumnState::searching(f) : std::string(ColumnState::kUnchecked);
        }
    }
    if (!locations.empty()) {
        std::vector<int> order;
        for (int slot = 1; slot <= kLocationSlotCount; ++slot) {
            const auto index = static_cast<std::size_t>(slot - 1);
            const bool named = index < locations.size();
            // A named location must not be empty, because back() on an empty string is undefined.
            // D:\Data gains a backslash, and a path that already ends in one is kept.
            std::string path = named ? locations[index] : std::string();
            // As the preferences dialog stores a path: with a backslash at its end.
            if (named && path.back() != '\\') {
                path += '\\';
            }
            plan.settings.paths.at(index) = path;
            plan.visible.at(index) = named;
            if (named) {
                order.push_back(slot);
            }
        }
        plan.namedOrder = order;
    }
}

}  // namespace tavrel::cli
