#include "cli/copy_comparison.h"

#include <vector>

namespace tavrel::cli {

namespace {

// The copies found of one file slot, top to bottom.
std::vector<CellReport*> copiesOf(Report& report, int fileSlot) {
    std::vector<CellReport*> copies;
    for (LocationReport& location : report.locations) {
        for (CellReport& cell : location.cells) {
            if (cell.fileSlot == fileSlot && isFound(cell.outcome) && cell.outcome.bytes &&
                cell.outcome.lastWriteUtc) {
                copies.push_back(&cell);
            }
        }
    }
    return copies;
}

bool newer(const FileTime& a, const FileTime& b) {
    return a.seconds != b.seconds ? a.seconds > b.seconds : a.nanoseconds > b.nanoseconds;
}

// The newest copy: the latest last-write time; of copies written at the same moment, the
// first from the top.
CellReport* newestOf(const std::vector<CellReport*>& copies) {
    CellReport* newest = nullptr;
    for (CellReport* copy : copies) {
        if (!newest || newer(*copy->outcome.lastWriteUtc, *newest->outcome.lastWriteUtc)) {
            newest = copy;
        }
    }
    return newest;
}

}  // namespace

void compareCopies(Report& report, const CheckEnvironment& env) {
    (void)env;
    if (report.compare == CompareMode::None) {
        return;
    }
    for (int f = 1; f <= kFileSlotCount; ++f) {
        const std::vector<CellReport*> copies = copiesOf(report, f);
        CellReport* newest = newestOf(copies);
        if (!newest) {
            continue;
        }
        newest->comparison = Comparison::Newest;
        for (CellReport* copy : copies) {
            if (copy != newest) {
                copy->comparison = *copy->outcome.bytes == *newest->outcome.bytes
                                       ? Comparison::Same
                                       : Comparison::Differs;
            }
        }
    }
}

}  // namespace tavrel::cli
