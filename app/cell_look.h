#pragma once
// The colours of a date cell for what its check found: decided here, from the outcome's
// status, with the colours the settings name.

#include <optional>

#include "check/cell_outcome.h"
#include "settings/color_value.h"

namespace tavrel {

// The settings' colours for the date cells.
struct CellColors {
    ColorValue old = 0;      // the background of an old copy
    ColorValue warning = 0;  // the text of a copy that cannot be reached or accessed
};

struct CellLook {
    ColorValue background = 0;
    // Set when the date text takes the warning colour; it keeps its colour otherwise.
    std::optional<ColorValue> textColor;
};

// An old copy has the old colour behind it, every other cell the face colour. A file that
// cannot be accessed is a warning, and so is an unreachable location but the local drive
// (slot 10), which shows "unreachable" in the normal text colour.
CellLook cellLookOf(int slot, CellStatus status, const CellColors& colors);

}  // namespace tavrel
