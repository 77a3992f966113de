#include "check/row_check.h"

#include <functional>

namespace tavrel {

namespace {

// The local-drive slot shows "unreachable" in the normal text colour.
constexpr int kLocalDriveSlot = 10;

// Writes what a check run hands on into the rows: a row's path and placeholders when it
// starts, then each cell with its colours as its result arrives.
class RowDisplay final : public CheckRunObserver {
public:
    RowDisplay(const CheckSettings& settings, std::function<RowView&(int)> rowOfSlot)
        : m_settings(settings), m_rowOfSlot(std::move(rowOfSlot)) {}

    void rowStarted(int, const std::string& path,
                    const std::array<std::string, kFileSlotCount>& columnStates) override;
    void cellChecked(int slot, int fileSlot, const CellOutcome& outcome) override;

private:
    const CheckSettings& m_settings;
    std::function<RowView&(int)> m_rowOfSlot;
    RowView* m_row = nullptr;  // the row being filled
};

void RowDisplay::rowStarted(int slot, const std::string& path,
                            const std::array<std::string, kFileSlotCount>& columnStates) {
    m_row = &m_rowOfSlot(slot);
    RowView& row = *m_row;
    for (int f = 1; f <= kFileSlotCount; ++f) {
        row.setDateTextColor(f, kColorWindowText);
    }
    row.setPathCaption(path);
    row.repaintPathCaption();
    for (int f = 1; f <= kFileSlotCount; ++f) {
        row.setDateText(f, columnStates[static_cast<std::size_t>(f - 1)]);
    }
    row.repaintDateCells();
}

void RowDisplay::cellChecked(int slot, int f, const CellOutcome& outcome) {
    RowView& row = *m_row;
    const CellResult& result = outcome.result;
    row.setDateBackground(f, result.old ? m_settings.oldColor : kColorButtonFace);
    const bool warn = result.dateText == kCannotAccessFile ||
                      (slot != kLocalDriveSlot && result.dateText == kUnreachable);
    if (warn) {
        row.setDateTextColor(f, m_settings.warningColor);
    }
    row.setDateText(f, result.dateText);
    row.setSizeText(f, result.sizeText);
    row.repaintDateCell(f);
}

}  // namespace

void BlockingCheckRunner::run(const CheckRunSpec& spec, CheckRunObserver& observer) {
    CheckRun run(m_pool, m_env, spec, observer);
    run.runToEnd();
}

std::chrono::milliseconds probeDeadline(const CheckSettings& settings) {
    return std::chrono::seconds(settings.locationTimeoutSeconds);
}

CheckRunSpec specFor(std::vector<int> slots, const CheckSettings& settings, OnFailure onFailure) {
    CheckRunSpec spec;
    spec.locationSlots = std::move(slots);
    spec.settings = settings;
    spec.deadline = probeDeadline(settings);
    spec.onFailure = onFailure;
    return spec;
}

void checkRow(int slot, const CheckSettings& settings, RowView& row, CheckRunner& runner) {
    RowDisplay display(settings, [&row](int) -> RowView& { return row; });
    runner.run(specFor({slot}, settings, OnFailure::Stop), display);
}

void checkAllRows(const CheckSettings& settings, CheckAllView& view, CheckRunner& runner) {
    view.showBusyAnimation(true);
    view.startBusyAnimation();
    std::vector<int> slots;
    for (int slot : SlotTable::checkAllSequence()) {
        if (view.isBandVisible(SlotTable::bandOfSlot(slot))) {
            slots.push_back(slot);
        }
    }
    RowDisplay display(settings, [&view](int slot) -> RowView& { return view.rowOfSlot(slot); });
    try {
        runner.run(specFor(std::move(slots), settings, OnFailure::Stop), display);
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
