#pragma once
// What one monitoring check found: every visible location with the cells of the columns
// that are on, the facts the output formats are written from, and the exit status.

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "check/cell_outcome.h"
#include "cli/age_limit.h"
#include "cli/check_options.h"
#include "platform/clock.h"
#include "platform/file_system.h"

namespace tavrel::cli {

// The monitoring-plugin convention, used in every format.
enum ExitStatus : int { kExitOk = 0, kExitWarning = 1, kExitCritical = 2, kExitUnknown = 3 };

// What comparing a copy with the newest copy of its file found.
enum class Comparison {
    None,     // not compared: no comparison asked for, or the copy was not found
    Newest,   // the newest copy, which the others are compared with
    Same,     // as the newest copy
    Differs,  // other size, or other bytes, than the newest copy
    Unread,   // its bytes could not be read in time; not compared
};

struct CellReport {
    CellReport() = default;
    CellReport(int slot, std::string name, CellOutcome found)
        : fileSlot(slot), fileName(std::move(name)), outcome(std::move(found)) {}

    int fileSlot = 1;
    std::string fileName;
    CellOutcome outcome;
    Comparison comparison = Comparison::None;
    std::string digest;        // the content's SHA-256 in hex, where it was read
    std::string unreadReason;  // why its bytes could not be read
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
    int utcOffsetSeconds = 0;               // local = UTC + offset, the offset in force at the run
    AgeLimit oldAfter;                      // a copy older than this is old
    std::optional<AgeLimit> criticalAfter;  // a copy older than this is critical
    std::chrono::seconds deadline{20};
    CompareMode compare = CompareMode::None;
    bool differsCritical = false;
    PerfDataMode perfData = PerfDataMode::Summary;
    std::vector<LocationReport> locations;  // top to bottom, as the window shows them
};

struct Tally {
    int locations = 0;
    int current = 0;
    int old = 0;
    int unreachable = 0;  // copies at unreachable locations
    int missing = 0;      // copies that cannot be accessed
    int failed = 0;       // copies that could not be opened
    int differs = 0;      // copies unlike the newest copy of their file
    int unread = 0;       // copies whose bytes could not be read for the comparison
    std::optional<long long> oldestAgeDays;
    std::optional<long long> oldestAgeSeconds;
};

Tally tally(const Report& report);
// Whether the copy found is older than the critical age.
bool isCritical(const Report& report, const CellOutcome& outcome);
// Sets each found copy's status, current or old, by the report's warning age.
void applyAgeLimit(Report& report);
// 0 when every checked copy is present and current, 1 when some copy is old or differs
// (or could not be read to compare), 2 when a location is unreachable, a copy cannot be
// accessed, a cell failed, a copy is older than the critical age, or a copy differs and
// differing is critical.
ExitStatus exitStatus(const Report& report);
// What a copy that differs, or could not be read to compare, makes the status.
ExitStatus differsStatus(const Report& report);

// "differs", "same", "newest", "unread", or nothing when not compared.
const char* comparisonName(Comparison comparison);

// The status as the formats name it: "current", "old", "unreachable", "cannot_access",
// "failed" ("off" for a column that is off).
const char* statusName(CellStatus status);

// A found copy: its status is current or old.
bool isFound(const CellOutcome& outcome);

// The copy's age in seconds at the time of the run, for copies that were found.
std::optional<long long> ageSeconds(const Report& report, const CellOutcome& outcome);

// "2026-12-17T13:42:36+01:00"
std::string isoLocalTime(const LocalDateTime& local, int utcOffsetSeconds);

// Seconds between two wall-clock times of the same zone.
long long secondsOf(const LocalDateTime& local);

}  // namespace tavrel::cli
