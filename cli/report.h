#pragma once
// What one monitoring check found: every visible location with the cells of the columns
// that are on, the facts the output formats are written from, and the exit status.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "check/cell_outcome.h"
#include "platform/clock.h"
#include "platform/file_system.h"

namespace tavrel::cli {

// The monitoring-plugin convention, used in every format.
enum ExitStatus : int { kExitOk = 0, kExitWarning = 1, kExitCritical = 2, kExitUnknown = 3 };

struct CellReport {
    int fileSlot = 1;
    std::string fileName;
    CellOutcome outcome;
};

struct LocationReport {
    int slot = 1;
    std::string server;             // the row's caption
    std::string path;               // exactly as stored
    std::vector<CellReport> cells;  // the columns that are on, file 1 to 3
    // A location counts as unreachable when its directory test said so.
    bool unreachable() const;
};

struct Report {
    FileTime runUtc;
    LocalDateTime runLocal;
    int utcOffsetSeconds = 0;  // local = UTC + offset, the offset in force at the run
    int daysTooOld = 0;
    std::optional<int> criticalDays;  // a copy older than this many days is critical
    std::chrono::seconds deadline{20};
    std::vector<LocationReport> locations;  // top to bottom, as the window shows them
};

struct Tally {
    int locations = 0;
    int current = 0;
    int old = 0;
    int unreachable = 0;  // copies at unreachable locations
    int missing = 0;      // copies that cannot be accessed
    int failed = 0;       // copies that could not be opened
    std::optional<long long> oldestAgeDays;
};

Tally tally(const Report& report);
// Whether the copy found is older than the critical age.
bool isCritical(const Report& report, const CellOutcome& outcome);
// 0 when every checked copy is present and current, 1 when some copy is old, 2 when a
// location is unreachable, a copy cannot be accessed, a cell failed or a copy is older
// than the critical age.
ExitStatus exitStatus(const Report& report);

// The status as the formats name it: "current", "old", "unreachable", "cannot_access",
// "failed" ("off" for a column that is off).
const char* statusName(CellStatus status);

// The copy's age in seconds at the time of the run, for copies that were found.
std::optional<long long> ageSeconds(const Report& report, const CellOutcome& outcome);

// "2026-12-17T13:42:36+01:00"
std::string isoLocalTime(const LocalDateTime& local, int utcOffsetSeconds);

// Seconds between two wall-clock times of the same zone.
long long secondsOf(const LocalDateTime& local);

}  // namespace tavrel::cli
