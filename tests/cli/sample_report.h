#pragma once
// Hand-made reports for the format tests: each kind of cell the check can give.

#include <string>
#include <vector>

#include "cli/report.h"

namespace tavrel::testing {

CellOutcome currentCell(LocalDateTime stamp, long long ageDays, std::int64_t bytes,
                        const std::string& dateText, const std::string& sizeText);
CellOutcome oldCell(LocalDateTime stamp, long long ageDays, std::int64_t bytes,
                    const std::string& dateText, const std::string& sizeText);
CellOutcome unreachableCell(bool timedOut);
CellOutcome cannotAccessCell(bool timedOut);
CellOutcome failedCell(LocalDateTime stamp, long long ageDays, int code, const std::string& message,
                       const std::string& columnState);

// Run at 2026-12-22 14:00:00 UTC, local time one hour ahead; old after 2 days; three
// locations: one with a current and an old copy, one unreachable, one with a copy that
// cannot be accessed and one that could not be opened, its path holding characters
// each output must escape.
cli::Report sampleReport();

// The lines of a program's output, without their line ends.
std::vector<std::string> linesOf(const std::string& text);

}  // namespace tavrel::testing
