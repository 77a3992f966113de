#pragma once
// What one cell check found out, in full: the texts the window shows and the facts
// behind them, for the window and for the monitoring check alike.

#include <cstdint>
#include <optional>
#include <string>

#include "check/slots.h"
#include "platform/clock.h"

namespace tavrel {

enum class CellStatus {
    Off,           // the column is switched off; nothing was looked at
    Current,       // the copy is there and not old
    Old,           // the copy is there and older than the threshold
    Unreachable,   // the location is not a reachable directory
    CannotAccess,  // the file is not there, is a directory, or has no packable stamp
    Failed,        // the file is there but could not be opened for its length
};

struct CellOutcome {
    CellStatus status = CellStatus::Off;
    // The texts and the old flag the window shows; for Failed, the date text stays the
    // column state text passed in and the size text stays empty.
    CellResult result;
    // Set when the copy was found: its local stamp (two-second resolution) and its age in
    // whole days, rounded halves to even.
    std::optional<LocalDateTime> stamp;
    std::optional<long long> ageDays;
    // Set when the copy was found: its last-write time as the file system gave it.
    std::optional<FileTime> lastWriteUtc;
    // Set for Current and Old.
    std::optional<std::int64_t> bytes;
    // Set for Failed: the operating-system code and the user's message.
    int errorCode = 0;
    std::string errorMessage;
    // True when the status comes from a probe that did not answer before its deadline.
    bool timedOut = false;
};

}  // namespace tavrel
