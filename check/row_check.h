#pragma once
// The check of one location row and of all visible rows ("Check All"). They reach the
// window only through the small view interfaces below, and the file system through a
// check runner, which decides where the probes run and how the caller waits for them.

#include <chrono>
#include <vector>

#include "check/check_run.h"
#include "check/slots.h"

namespace tavrel {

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

// Runs a check run to its end, handing its cells to the observer; passes on a failure.
class CheckRunner {
public:
    virtual ~CheckRunner() = default;
    virtual void run(const CheckRunSpec& spec, CheckRunObserver& observer) = 0;
};

// Runs the check on the pool and waits for it right here, on the calling thread.
class BlockingCheckRunner final : public CheckRunner {
public:
    BlockingCheckRunner(ProbePool& pool, CellCheckEnvironment env) : m_pool(pool), m_env(env) {}
    void run(const CheckRunSpec& spec, CheckRunObserver& observer) override;

private:
    ProbePool& m_pool;
    CellCheckEnvironment m_env;
};

// The pool size that lets every probe of a full Check All run at once.
inline constexpr std::size_t kProbesPerCheckAll =
    static_cast<std::size_t>(kLocationSlotCount) * kProbesPerRow;

// The deadline of each probe under the settings.
std::chrono::milliseconds probeDeadline(const CheckSettings& settings);

// The run of the given rows, in that order, under the settings and their probe deadline.
CheckRunSpec specFor(std::vector<int> slots, const CheckSettings& settings, OnFailure onFailure);

// Refreshes the row of a slot: path, placeholders, then each file slot in turn.
// A failing cell ends the row check there; the failure is passed on.
void checkRow(int slot, const CheckSettings& settings, RowView& row, CheckRunner& runner);

// Checks every visible row in band order 9, 8, 7, 6, 0, 5, 4, 3, 2, 1 while the busy
// animation plays. A failing row ends the sequence; the animation is stopped and hidden
// before the failure is passed on.
void checkAllRows(const CheckSettings& settings, CheckAllView& view, CheckRunner& runner);

}  // namespace tavrel
