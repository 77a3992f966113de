/*
 * Builds report data by hand, so that the output formats can be tested without checking real
 * files. Small builders make one cell for each outcome and set the fields that belong to it,
 * leaving the rest at their defaults; sampleReport combines them into three locations with two
 * files each. Dates, ages and display texts are given separately and are not derived from one
 * another, so whoever changes one must change the others to match.
 */
#include "tests/cli/sample_report.h"

#include <sstream>

#include "check/slots.h"

namespace tavrel::testing {

// Text that ends in a line feed gives no extra empty line: "a\nb\n" gives two lines, and empty
// text gives none. Blank lines in between are kept.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

CellOutcome currentCell(LocalDateTime stamp, long long ageDays, std::int64_t bytes,
                        const std::string& dateText, const std::string& sizeText) {
    CellOutcome o;
    o.status = CellStatus::Current;
    o.result = {dateText, sizeText, false};
    o.stamp = stamp;
    o.ageDays = ageDays;
    o.bytes = bytes;
    return o;
}

// Starts from a current cell and changes the status and the old flag together, since both carry
// the same fact.
CellOutcome oldCell(LocalDateTime stamp, long long ageDays, std::int64_t bytes,
                    const std::string& dateText, const std::string& sizeText) {
    CellOutcome o = currentCell(stamp, ageDays, bytes, dateText, sizeText);
    o.status = CellStatus::Old;
    o.result.old = true;
    return o;
}

// Both columns show the same text, and no stamp, age or size is set.
CellOutcome unreachableCell(bool timedOut) {
    CellOutcome o;
    o.status = CellStatus::Unreachable;
    o.result = {kUnreachable, kUnreachable, false};
    o.timedOut = timedOut;
    return o;
}

CellOutcome cannotAccessCell(bool timedOut) {
    CellOutcome o;
    o.status = CellStatus::CannotAccess;
    o.result = {kCannotAccessFile, kCannotAccessFile, false};
    o.timedOut = timedOut;
    return o;
}

// The date column shows the state the check had reached, and the size column stays empty. The
// stamp and age are set, the byte count is not.
CellOutcome failedCell(LocalDateTime stamp, long long ageDays, int code, const std::string& message,
                       const std::string& columnState) {
    CellOutcome o;
    o.status = CellStatus::Failed;
    o.result = {columnState, "", false};
    o.stamp = stamp;
    o.ageDays = ageDays;
    o.errorCode = code;
    o.errorMessage = message;
    return o;
}

cli::Report sampleReport() {
    cli::Report report;
    // This moment plus the offset of 3600 seconds gives the 15:00 of runLocal. The ages below
    // count from that day: December 17 is 5 days back and past the limit of 2, December 21 is 1
    // day back and current.
    report.runUtc = FileTime{1797948000, 0};  // 2026-12-22 14:00:00 UTC
    report.runLocal = {2026, 12, 22, 15, 0, 0};
    report.utcOffsetSeconds = 3600;
    report.oldAfter = cli::AgeLimit::ofDays(2);
    report.deadline = std::chrono::seconds(20);

    cli::LocationReport admin;
    admin.slot = 10;
    admin.server = "WS-ADMIN01";
    admin.path = "\\\\WS-ADMIN01\\c\\prod\\prgdata";
    admin.cells = {
        {1, "\\pstudent.dbf",
         currentCell({2026, 12, 21, 9, 30, 0}, 1, 123456, "12/21/2026 9:30:00 AM", "123K")},
        {2, "\\courses.dbf",
         oldCell({2026, 12, 17, 13, 42, 36}, 5, 5000, "12/17/2026 1:42:36 PM", "5K")}};

    cli::LocationReport annex;
    annex.slot = 9;
    annex.server = "FS-ANNEX";
    annex.path = "\\\\FS-ANNEX\\SYS\\prod\\prgdata";
    annex.cells = {{1, "\\pstudent.dbf", unreachableCell(true)},
                   {2, "\\courses.dbf", unreachableCell(true)}};

    cli::LocationReport library;
    library.slot = 8;
    library.server = "FS-LIBRARY";
    // Unescaped, the path ends in a|b "q", which brings a bar, a space and double quotes into the
    // output.
    library.path = "\\\\FS-LIBRARY\\SYS\\a|b \"q\"";
    library.cells = {
        {1, "\\pstudent.dbf", cannotAccessCell(false)},
        {2, "\\courses.dbf",
         failedCell({2026, 12, 20, 8, 0, 0}, 2, 5, "File access denied", "Searching File 2...")}};

    report.locations = {admin, annex, library};
    return report;
}

}  // namespace tavrel::testing
