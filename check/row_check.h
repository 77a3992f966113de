#pragma once
// The check of one location row and of all visible rows ("Check All"). They reach the
// window only through the small view interfaces below, and the cell checks through a
// runner, which decides where the file-system calls run.

#include "check/cell_check.h"
#include "check/slots.h"

namespace tavrel {

// System colours the row check uses besides the configured ones.
inline constexpr ColorValue kColorWindowText = 0x80000008;  // clWindowText
inline constexpr ColorValue kColorButtonFace = 0x8000000F;  // clBtnFace

// What the row check writes of one location row. The repaint calls ask for the change
// to reach the screen at once.
class RowView {
public:
    virtual ~RowView() = default;
    virtual void setPathCaption(const std::string& text) = 0;
    virtual void setDateText(int fileSlot, const std::string& text) = 0;
    virtual void setSizeText(int fileSlot, const std::string& text) = 0;
    virtual void setDateTextColor(int fileSlot, ColorValue color) = 0;
    virtual void setDateBackground(int fileSlot, ColorValue color) = 0;
    virtual void repaintPathCaption() = 0;
    virtual void repaintDateCells() = 0;
    virtual void repaintDateCell(int fileSlot) = 0;
};

// What Check All needs of the main window besides its rows.
class CheckAllView {
public:
    virtual ~CheckAllView() = default;
    virtual RowView& rowOfSlot(int slot) = 0;
    virtual bool isBandVisible(int band) const = 0;
    virtual void showBusyAnimation(bool visible) = 0;
    // Throws Error("Cannot open AVI") when the animation cannot be played.
    virtual void startBusyAnimation() = 0;
    virtual void stopBusyAnimation() = 0;
};

// Runs one cell check and hands back its result or rethrows its failure.
class CellRunner {
public:
    virtual ~CellRunner() = default;
    virtual CellResult run(const CellCheckInput& input) = 0;
};

// Runs the cell check right here, on the calling thread.
class DirectCellRunner final : public CellRunner {
public:
    explicit DirectCellRunner(CellCheckEnvironment env) : m_env(env) {}
    CellResult run(const CellCheckInput& input) override { return DateInfoCheck(m_env, input); }

private:
    CellCheckEnvironment m_env;
};

// Refreshes the row of a slot: path, placeholders, then each file slot in turn.
// A failing cell ends the row check at once; the failure is passed on.
void checkRow(int slot, const CheckSettings& settings, RowView& row, CellRunner& runner);

// Checks every visible row in band order 9, 8, 7, 6, 0, 5, 4, 3, 2, 1 while the busy
// animation plays. A failing row ends the sequence; the animation is stopped and hidden
// before the failure is passed on.
void checkAllRows(const CheckSettings& settings, CheckAllView& view, CellRunner& runner);

}  // namespace tavrel
