#include "check/row_check.h"

#include <array>

namespace tavrel {

namespace {

// The local-drive slot shows "unreachable" in the normal text colour.
constexpr int kLocalDriveSlot = 10;

}  // namespace

void checkRow(int slot, const CheckSettings& settings, RowView& row, CellRunner& runner) {
    for (int f = 1; f <= kFileSlotCount; ++f) {
        row.setDateTextColor(f, kColorWindowText);
    }
    const std::string path = settings.path(slot);
    const std::array<std::string, kFileSlotCount> states = settings.columnStates;

    row.setPathCaption(path);
    row.repaintPathCaption();
    for (int f = 1; f <= kFileSlotCount; ++f) {
        row.setDateText(f, states[static_cast<std::size_t>(f - 1)]);
    }
    row.repaintDateCells();

    for (int f = 1; f <= kFileSlotCount; ++f) {
        const CellCheckInput input{path, settings.fileName(f),
                                   states[static_cast<std::size_t>(f - 1)], settings.daysTooOld};
        const CellResult result = runner.run(input);
        row.setDateBackground(f, result.old ? settings.oldColor : kColorButtonFace);
        const bool warn = result.dateText == kCannotAccessFile ||
                          (slot != kLocalDriveSlot && result.dateText == kUnreachable);
        if (warn) {
            row.setDateTextColor(f, settings.warningColor);
        }
        row.setDateText(f, result.dateText);
        row.setSizeText(f, result.sizeText);
        row.repaintDateCell(f);
    }
}

void checkAllRows(const CheckSettings& settings, CheckAllView& view, CellRunner& runner) {
    view.showBusyAnimation(true);
    view.startBusyAnimation();
    try {
        for (int slot : SlotTable::checkAllSequence()) {
            if (view.isBandVisible(SlotTable::bandOfSlot(slot))) {
                checkRow(slot, settings, view.rowOfSlot(slot), runner);
            }
        }
    } catch (...) {
        // Nothing runs any more, so the animation must not go on playing.
        view.stopBusyAnimation();
        view.showBusyAnimation(false);
        throw;
    }
    view.stopBusyAnimation();
    view.showBusyAnimation(false);
}

}  // namespace tavrel
