/*
 * Builds the spec of a check run from the settings and writes the run's results into the window's
 * rows. ofRow and ofAllRows set up the spec and a Display bound to either one row or the Check All
 * view. During the run, rowStarted picks the row that later cellChecked calls fill.
 */
#include "check/row_check.h"

namespace tavrel {

void RowCheck::Display::rowStarted(int slot, const std::string& path,
                                   const std::array<std::string, kFileSlotCount>& columnStates) {
    // Must be set before a cellChecked call, which writes through m_row without testing it.
    m_row = m_onlyRow ? m_onlyRow : &m_view->rowOfSlot(slot);
    RowView& row = *m_row;
    for (int f = 1; f <= kFileSlotCount; ++f) {
        row.showDateTextNormal(f);
    }
    row.setPathCaption(path);
    row.repaintPathCaption();
    for (int f = 1; f <= kFileSlotCount; ++f) {
        row.setDateText(f, columnStates[static_cast<std::size_t>(f - 1)]);
    }
    row.repaintDateCells();
}

void RowCheck::Display::cellChecked(int, int f, const CellOutcome& outcome) {
    RowView& row = *m_row;
    const CellResult& result = outcome.result;
    row.showCellStatus(f, outcome.status);
    row.setDateText(f, result.dateText);
    row.setSizeText(f, result.sizeText);
    row.repaintDateCell(f);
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

RowCheck RowCheck::ofRow(int slot, const CheckSettings& settings, RowView& row) {
    return RowCheck(specFor({slot}, settings, OnFailure::Stop), &row, nullptr);
}

RowCheck RowCheck::ofAllRows(const CheckSettings& settings, CheckAllView& view) {
    std::vector<int> slots;
    for (int slot : SlotTable::checkAllSequence()) {
        // Rows in hidden bands are left out and the others keep the sequence's order; with all
        // bands hidden the run gets no slots.
        if (view.isBandVisible(SlotTable::bandOfSlot(slot))) {
            slots.push_back(slot);
        }
    }
    return RowCheck(specFor(std::move(slots), settings, OnFailure::Stop), nullptr, &view);
}

RowCheck::InProgress RowCheck::begin() {
    if (m_view) {
        m_view->showBusyAnimation(true);
        m_view->startBusyAnimation();
    }
    // Created only after the animation has started: if startBusyAnimation throws, there is no
    // InProgress whose destructor would hide the area.
    return InProgress(m_view);
}

RowCheck::InProgress::~InProgress() {
    if (m_view) {
        m_view->stopBusyAnimation();
        m_view->showBusyAnimation(false);
    }
}

}  // namespace tavrel
