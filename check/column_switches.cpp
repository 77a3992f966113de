/*
 * Turns a file's date column on or off in three places that must agree: the stored switch text,
 * the column state in CheckSettings and the view. A click goes through flipColumn, a stored text
 * through applyStoredColumnSwitch. Both end in showColumn, which sets state and view together;
 * setColumn writes the store before calling it.
 */
#include "check/column_switches.h"

namespace tavrel {

namespace {

const char* switchText(bool on) {
    return on ? Setting::kColumnSwitchOn : Setting::kColumnSwitchOff;
}

void showColumn(int fileSlot, bool on, CheckSettings& settings, ColumnSwitchView& view) {
    view.setColumnBoxChecked(fileSlot, on);
    settings.columnStates.at(static_cast<std::size_t>(fileSlot - 1)) =
        on ? ColumnState::searching(fileSlot) : std::string(ColumnState::kUnchecked);
    view.setDateCellsEnabled(fileSlot, on);
}

void setColumn(int fileSlot, bool on, SettingsStore& store, CheckSettings& settings,
               ColumnSwitchView& view) {
    {
        // The inner block closes the key before the view is touched; an exception from open() or
        // write() leaves before showColumn runs.
        SettingsKey key = store.open();
        Setting::columnSwitch(fileSlot).write(key, switchText(on));
    }
    showColumn(fileSlot, on, settings, view);
}

}  // namespace

void applyStoredColumnSwitch(int fileSlot, const std::string& storedText, SettingsStore& store,
                             CheckSettings& settings, ColumnSwitchView& view) {
    const bool on = storedText == Setting::kColumnSwitchOn;
    // A text such as "yes" makes on false but differs from switchText(false), so the canonical
    // text is written below.
    if (storedText == switchText(on)) {
        showColumn(fileSlot, on, settings, view);
        return;
    }
    setColumn(fileSlot, on, store, settings, view);
}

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
