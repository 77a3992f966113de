#include "check/column_switches.h"

namespace tavrel {

namespace {

void setColumn(int fileSlot, bool on, SettingsStore& store, CheckSettings& settings,
               ColumnSwitchView& view) {
    {
        SettingsKey key = store.open();
        key.writeString(SlotTable::columnSwitchSetting(fileSlot), on ? "true" : "false");
    }
    view.setColumnBoxChecked(fileSlot, on);
    settings.columnStates.at(static_cast<std::size_t>(fileSlot - 1)) =
        on ? ColumnState::searching(fileSlot) : std::string(ColumnState::kColumnOff);
    view.setDateCellsEnabled(fileSlot, on);
}

}  // namespace

void switchColumnOn(int fileSlot, SettingsStore& store, CheckSettings& settings,
                    ColumnSwitchView& view) {
    setColumn(fileSlot, true, store, settings, view);
}

void switchColumnOff(int fileSlot, SettingsStore& store, CheckSettings& settings,
                     ColumnSwitchView& view) {
    setColumn(fileSlot, false, store, settings, view);
}

void flipColumn(int fileSlot, SettingsStore& store, CheckSettings& settings,
                ColumnSwitchView& view) {
    if (ColumnState::isOff(settings.columnState(fileSlot))) {
        switchColumnOn(fileSlot, store, settings, view);
    } else {
        switchColumnOff(fileSlot, store, settings, view);
    }
}

}  // namespace tavrel
