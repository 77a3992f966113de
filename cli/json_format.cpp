/*
 * Streams a finished report as JSON text piece by piece; no tree is built first, so the order of
 * the writes is the order of the keys. writeJson puts the status, thresholds and totals first,
 * then walks the locations and hands each cell to writeCell. Free text passes through jsonString,
 * and an absent number is written as null rather than left out. A check that could not run gets a
 * one-line object of its own with the reason.
 */
#include "cli/escaping.h"
#include "cli/formats.h"

namespace tavrel::cli {

namespace {

// kExitUnknown leaves the switch by break, so a value outside the four cases also ends as
// "unknown".
const char* statusWord(ExitStatus status) {
    switch (status) {
        case kExitOk:
            return "ok";
        case kExitWarning:
            return "warning";
        case kExitCritical:
            return "critical";
        case kExitUnknown:
            break;
    }
    return "unknown";
}

// An empty optional becomes a bare, unquoted null, so a reader can tell "no value" from 0.
template <typename T>
std::string numberOrNull(const std::optional<T>& value) {
    return value ? std::to_string(*value) : std::string("null");
}

void writeCell(const Report& report, const CellReport& cell, std::ostream& out) {
    const CellOutcome& outcome = cell.outcome;
    // Decides whether sizeText is text or null; the key itself is written for each status.
    const bool found = outcome.status == CellStatus::Current || outcome.status == CellStatus::Old;
    out << "{\"fileSlot\": " << cell.fileSlot << ", \"fileName\": " << jsonString(cell.fileName)
        << ", \"status\": \"" << statusName(outcome.status) << "\""
        << ", \"dateText\": " << jsonString(outcome.result.dateText) << ", \"localTime\": "
        << (outcome.stamp ? jsonString(isoLocalTime(*outcome.stamp, report.utcOffsetSeconds))
                          : std::string("null"))
        << ", \"ageDays\": " << numberOrNull(outcome.ageDays)
        << ", \"bytes\": " << numberOrNull(outcome.bytes)
        << ", \"sizeText\": " << (found ? jsonString(outcome.result.sizeText) : "null")
        << ", \"timedOut\": " << (outcome.timedOut ? "true" : "false");
    // These two keys exist only in a failed cell, so a reader of the JSON must treat them as
    // optional.
    if (outcome.status == CellStatus::Failed) {
        out << ", \"errorCode\": " << outcome.errorCode
            << ", \"errorMessage\": " << jsonString(outcome.errorMessage);
    }
    out << "}";
}

}  // namespace

void writeJson(const Report& report, std::ostream& out) {
    const Tally t = tally(report);
    out << "{\n"
        << "  \"time\": " << jsonString(isoLocalTime(report.runLocal, report.utcOffsetSeconds))
        << ",\n"
        << "  \"status\": \"" << statusWord(exitStatus(report)) << "\",\n"
        << "  \"exitStatus\": " << static_cast<int>(exitStatus(report)) << ",\n"
        << "  \"daysTooOld\": " << report.daysTooOld << ",\n"
        << "  \"criticalDays\": " << numberOrNull(report.criticalDays) << ",\n"
        << "  \"timeoutSeconds\": " << report.deadline.count() << ",\n"
        << "  \"counts\": {\"locations\": " << t.locations << ", \"current\": " << t.current
        << ", \"old\": " << t.old << ", \"unreachable\": " << t.unreachable
        << ", \"missing\": " << t.missing << ", \"failed\": " << t.failed << "},\n"
        << "  \"locations\": [";
    // The separator goes before each element: a newline for the first, a comma and newline from
    // then on. No comma follows the last element, which JSON would not accept.
    const char* separator = "\n";
    for (const LocationReport& location : report.locations) {
        out << separator << "    {\"slot\": " << location.slot
            << ", \"server\": " << jsonString(location.server)
            << ", \"path\": " << jsonString(location.path)
            << ", \"reachable\": " << (location.unreachable() ? "false" : "true")
            << ", \"cells\": [";
        const char* cellSeparator = "\n";
        for (const CellReport& cell : location.cells) {
            out << cellSeparator << "      ";
            writeCell(report, cell, out);
            cellSeparator = ",\n";
        }
        // With no cells the list closes at once as "[]"; otherwise the bracket goes on a line of
        // its own.
        out << (location.cells.empty() ? "]}" : "\n    ]}");
        separator = ",\n";
    }
    out << (report.locations.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

void writeJsonFailure(const std::string& reason, std::ostream& out) {
    out << "{\"status\": \"unknown\", \"exitStatus\": 3, \"error\": " << jsonString(reason)
        << "}\n";
}

}  // namespace tavrel::cli
