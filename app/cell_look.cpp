/*
 * Turns a check's status into colours without keeping state: the background follows the status
 * alone, while the warning text depends on the status and the slot together.
 */
#include "app/cell_look.h"

namespace tavrel {

namespace {

constexpr int kLocalDriveSlot = 10;

}  // namespace

CellLook cellLookOf(int slot, CellStatus status, const CellColors& colors) {
    CellLook look;
    look.background = status == CellStatus::Old ? colors.old : kColorButtonFace;
    const bool warn = status == CellStatus::CannotAccess ||
                      (status == CellStatus::Unreachable && slot != kLocalDriveSlot);
    if (warn) {
        look.textColor = colors.warning;
    }
    return look;
}

}  // namespace tavrel
