#pragma once
// The check of one location row and of all visible rows ("Check All"), set up to run: the
// run's spec, the observer that writes its cells into the window, and what Check All shows
// while it runs. They reach the window only through the small view interfaces below; the
// caller runs the CheckRun and decides how it waits for it.

#include <chrono>
#include <utility>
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
    // The date text takes the normal text colour again.
    virtual void showDateTextNormal(int fileSlot) = 0;
    // What the cell's check found, for the window to show in its colours.
    virtual void showCellStatus(int fileSlot, CellStatus status) = 0;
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

// The pool size that lets every probe of a full Check All run at once.
inline constexpr std::size_t kProbesPerCheckAll =
    static_cast<std::size_t>(kLocationSlotCount) * kProbesPerRow;

// The deadline of each probe under the settings.
std::chrono::milliseconds probeDeadline(const CheckSettings& settings);

// The run of the given rows, in that order, under the settings and their probe deadline.
CheckRunSpec specFor(std::vector<int> slots, const CheckSettings& settings, OnFailure onFailure);

// A row check or Check All, ready to run: the caller runs a CheckRun of spec() that hands
// its cells to observer(), and keeps what begin() returns until that run is over.
// The row check refreshes its row: path, placeholders, then each file slot in turn; a
// failing cell ends it there. Check All checks every visible row in band order
// 9, 8, 7, 6, 0, 5, 4, 3, 2, 1 while the busy animation plays; a failing row ends it.
class RowCheck final {
public:
    // Shows that the check is under way for as long as it lives: Check All's busy animation
    // plays, and is stopped and hidden when this goes, whether the run ended, failed or was
    // cancelled, so that it never plays on while nothing runs.
    class [[nodiscard]] InProgress final {
    public:
        ~InProgress();
        InProgress(const InProgress&) = delete;
        InProgress& operator=(const InProgress&) = delete;

    private:
        friend class RowCheck;
        explicit InProgress(CheckAllView* view) : m_view(view) {}
        CheckAllView* m_view;
    };

    static RowCheck ofRow(int slot, const CheckSettings& settings, RowView& row);
    static RowCheck ofAllRows(const CheckSettings& settings, CheckAllView& view);

    // Check All shows and starts the busy animation. When it cannot play, Error("Cannot
    // open AVI") is raised, the empty animation area stays visible and nothing is to run.
    InProgress begin();
    const CheckRunSpec& spec() const { return m_spec; }
    CheckRunObserver& observer() { return m_display; }

private:
    // Writes what a check run hands on into the rows: a row's path and placeholders when
    // it starts, then each cell with its status as its result arrives.
    class Display final : public CheckRunObserver {
    public:
        Display(RowView* row, CheckAllView* view) : m_onlyRow(row), m_view(view) {}
        void rowStarted(int slot, const std::string& path,
                        const std::array<std::string, kFileSlotCount>& columnStates) override;
        void cellChecked(int slot, int fileSlot, const CellOutcome& outcome) override;

    private:
        RowView* m_onlyRow;        // the row check's row; null for Check All
        CheckAllView* m_view;      // Check All's window; null for the row check
        RowView* m_row = nullptr;  // the row being filled
    };

    RowCheck(CheckRunSpec spec, RowView* row, CheckAllView* view)
        : m_spec(std::move(spec)), m_display(row, view), m_view(view) {}

    CheckRunSpec m_spec;
    Display m_display;
    CheckAllView* m_view;  // null for the row check
};

}  // namespace tavrel
