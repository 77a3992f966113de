#include "check/slots.h"

#include <stdexcept>

#include "platform/ascii_case.h"

namespace tavrel {

std::string ColumnState::searching(int fileSlot) {
    return "Searching File " + std::to_string(fileSlot) + "...";
}

bool ColumnState::isOff(const std::string& state) {
    return state == kUnchecked;
}

namespace {

constexpr std::array<SlotTableRow, kLocationSlotCount> kSlotTable{{
    {1, 8, 2},
    {2, 7, 3},
    {3, 6, 4},
    {4, 5, 6},
    {5, 4, 7},
    {6, 3, 8},
    {7, 9, 1},
    {8, 2, 9},
    {9, 1, 10},
    {10, 0, 5},
}};

}  // namespace

const SlotTableRow& SlotTable::row(int slot) {
    if (slot < 1 || slot > kLocationSlotCount) {
        throw std::out_of_range("location slot out of range");
    }
    return kSlotTable[static_cast<std::size_t>(slot - 1)];
}

int SlotTable::bandOfSlot(int slot) {
    return row(slot).band;
}

int SlotTable::slotOfBand(int band) {
    for (const auto& r : kSlotTable) {
        if (r.band == band) {
            return r.slot;
        }
    }
    throw std::out_of_range("band out of range");
}

int SlotTable::slotGovernedByVisibility(int valueNumber) {
    if (valueNumber < 1 || valueNumber > kLocationSlotCount) {
        throw std::out_of_range("visibility value out of range");
    }
    return Setting::slotGovernedByRowSwitch(valueNumber);
}

std::vector<int> SlotTable::checkAllSequence() {
    std::vector<int> slots(kLocationSlotCount);
    for (const auto& r : kSlotTable) {
        slots[static_cast<std::size_t>(r.checkAllPosition - 1)] = r.slot;
    }
    return slots;
}

std::string StripServer(const std::string& path) {
    // A UNC path: the caption starts after the first pair of backslashes and is as long as
    // the text before the next backslash, less the pair's two characters; for a path that
    // begins with the pair, that is the server's name.
    const auto pair = path.find("\\\\");
    if (pair != std::string::npos) {
        std::string altered = path;
        altered[pair] = ' ';
        altered[pair + 1] = ' ';
        const auto q = altered.find('\\');
        // No further backslash: the caption is empty.
        if (q == std::string::npos) {
            return {};
        }
        const auto count = static_cast<long long>(q) - 2;
        if (count <= 0) {
            return {};
        }
        const auto start = pair + 2;
        if (start >= path.size()) {
            return {};
        }
        return asciiUpper(path.substr(start, static_cast<std::size_t>(count)));
    }
    const auto slash = path.find('/');
    if (slash != std::string::npos && slash >= 1) {
        return asciiUpper(path.substr(0, slash));
    }
    const auto colon = path.find(':');
    const std::string drive = (colon == std::string::npos) ? std::string() : path.substr(0, colon);
    return asciiUpper(drive) + " Drive";
}

}  // namespace tavrel
