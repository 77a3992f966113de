#pragma once
// The per-file column switches of the main window: on, off, and the flip a click raises.

#include "check/slots.h"
#include "settings/settings_store.h"

namespace tavrel {

class ColumnSwitchView {
public:
    virtual ~ColumnSwitchView() = default;
    // Shows the header check box; raises no click.
    virtual void setColumnBoxChecked(int fileSlot, bool checked) = 0;
    // A disabled date cell keeps its text and draws it greyed.
    virtual void setDateCellsEnabled(int fileSlot, bool enabled) = 0;
};

// Each stores its choice first, in its own opening of the key; when that fails the
// column keeps its previous state.
void switchColumnOn(int fileSlot, SettingsStore& store, CheckSettings& settings,
                    ColumnSwitchView& view);
void switchColumnOff(int fileSlot, SettingsStore& store, CheckSettings& settings,
                     ColumnSwitchView& view);
// Applies the stored switch text at start-up: "true" switches on, anything else off. The
// text is stored again only when it is not already the canonical "true" or "false", so
// applying the settings writes nothing to a store that holds them as written.
void applyStoredColumnSwitch(int fileSlot, const std::string& storedText, SettingsStore& store,
                             CheckSettings& settings, ColumnSwitchView& view);
// Decided by the column state, not by the check box, which the click toggled already.
void flipColumn(int fileSlot, SettingsStore& store, CheckSettings& settings,
                ColumnSwitchView& view);

}  // namespace tavrel
