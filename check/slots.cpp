#include "check/slots.h"

#include <stdexcept>

#include "platform/ascii_case.h"

namespace tavrel {

std::string ColumnState::searching(int fileSlot) {
    return "Searching File " + std::to_string(fileSlot) + "...";
}

bool ColumnState::isOff(const std::string& state) {
    return state == kColumnOff;
}

namespace {

// Slots 8 and 10 are crossed over in their visibility settings; stored settings rely on it.
constexpr std::array<SlotTableRow, kLocationSlotCount> kSlotTable{{
    {1, "UNC1", "UNC1Bar", 8, 2},
    {2, "UNC2", "UNC2Bar", 7, 3},
    {3, "UNC3", "UNC3Bar", 6, 4},
    {4, "UNC4", "UNC4Bar", 5, 6},
    {5, "UNC5", "UNC5Bar", 4, 7},
    {6, "UNC6", "UNC6Bar", 3, 8},
    {7, "UNC7", "UNC7Bar", 9, 1},
    {8, "UNC8", "UNC10Bar", 2, 9},
    {9, "UNC9", "UNC9Bar", 1, 10},
    {10, "UNC10", "UNC8Bar", 0, 5},
}};

}  // namespace

const std::array<SlotTableRow, kLocationSlotCount>& SlotTable::rows() {
    return kSlotTable;
}

const SlotTableRow& SlotTable::row(int slot) {
    if (slot < 1 || slot > kLocationSlotCount) {
        throw std::out_of_range("location slot out of range");
    }
    return kSlotTable[static_cast<std::size_t>(slot - 1)];
}

std::string SlotTable::pathSetting(int slot) {
    return row(slot).pathSetting;
}
std::string SlotTable::visibilitySetting(int slot) {
    return row(slot).visibilitySetting;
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
    const std::string name = "UNC" + std::to_string(valueNumber) + "Bar";
    for (const auto& r : kSlotTable) {
        if (name == r.visibilitySetting) {
            return r.slot;
        }
    }
    throw std::out_of_range("visibility value out of range");
}

std::vector<int> SlotTable::checkAllSequence() {
    std::vector<int> slots(kLocationSlotCount);
    for (const auto& r : kSlotTable) {
        slots[static_cast<std::size_t>(r.checkAllPosition - 1)] = r.slot;
    }
    return slots;
}

std::string SlotTable::fileNameSetting(int fileSlot) {
    if (fileSlot < 1 || fileSlot > kFileSlotCount) {
        throw std::out_of_range("file slot out of range");
    }
    return fileSlot == 1 ? std::string("FileName") : "FileName" + std::to_string(fileSlot);
}

std::string SlotTable::columnSwitchSetting(int fileSlot) {
    if (fileSlot < 1 || fileSlot > kFileSlotCount) {
        throw std::out_of_range("file slot out of range");
    }
    return "FileNameCheckBox" + std::to_string(fileSlot);
}

std::string StripServer(const std::string& path) {
    // Positions below are 0-based; the rules are stated for 1-based ones, so the caption
    // of a UNC path is the q-3 characters from p+2 in 1-based terms, which is the same
    // count from index p+2 here with q and p both 0-based.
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
        const auto count = static_cast<long long>(q + 1) - 3;  // q - 3 in 1-based terms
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
