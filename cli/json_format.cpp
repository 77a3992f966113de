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
    const bool found = outcome.status == CellStatus::Current || outcome.status == CellStatus::Old;
    out << "{\"fileSlot\": " << cell.fileSlot << ", \"fileName\": " << jsonString(cell.fileName)
        << ", \"status\": \"" << statusName(outcome.status) << "\""
        << ", \"dateText\": " << jsonString(outcome.result.dateText) << ", \"localTime\": "
        << (outcome.stamp ? jsonString(isoLocalTime(*outcome.stamp, report.utcOffsetSeconds))
                          : std::string("null"))
        << ", \"ageDays\": " << numberOrNull(outcome.ageDays)
        << ", \"ageSeconds\": " << numberOrNull(ageSeconds(report, outcome))
        << ", \"bytes\": " << numberOrNull(outcome.bytes)
        << ", \"sizeText\": " << (found ? jsonString(outcome.result.sizeText) : "null")
        << ", \"timedOut\": " << (outcome.timedOut ? "true" : "false");
    if (outcome.status == CellStatus::Failed) {
        out << ", \"errorCode\": " << outcome.errorCode
            << ", \"errorMessage\": " << jsonString(outcome.errorMessage);
    }
    if (report.compare != CompareMode::None) {
        out << ", \"comparison\": "
            << (cell.comparison == Comparison::None
                    ? std::string("null")
                    : "\"" + std::string(comparisonName(cell.comparison)) + "\"");
        if (!cell.digest.empty()) {
            out << ", \"sha256\": \"" << cell.digest << "\"";
        }
        if (cell.comparison == Comparison::Unread) {
            out << ", \"unreadReason\": " << jsonString(cell.unreadReason);
        }
    }
    out << "}";
}

std::string limitObject(const std::optional<AgeLimit>& limit) {
    if (!limit) {
        return "null";
    }
    return "{\"given\": " + jsonString(limit->spelled) +
           ", \"seconds\": " + std::to_string(limit->inSeconds()) +
           ", \"wholeDays\": " + (limit->wholeDays ? "true" : "false") + "}";
}

std::string wholeDaysOrNull(const std::optional<AgeLimit>& limit) {
    return limit && limit->wholeDays ? std::to_string(limit->days) : std::string("null");
}

const char* compareName(CompareMode mode) {
    switch (mode) {
        case CompareMode::Size:
            return "size";
        case CompareMode::Content:
            return "content";
        case CompareMode::None:
            break;
    }
    return "none";
}

}  // namespace

void writeJson(const Report& report, std::ostream& out) {
    const Tally t = tally(report);
    out << "{\n"
        << "  \"time\": " << jsonString(isoLocalTime(report.runLocal, report.utcOffsetSeconds))
        << ",\n"
        << "  \"status\": \"" << statusWord(exitStatus(report)) << "\",\n"
        << "  \"exitStatus\": " << static_cast<int>(exitStatus(report)) << ",\n"
        << "  \"daysTooOld\": " << wholeDaysOrNull(report.oldAfter) << ",\n"
        << "  \"criticalDays\": " << wholeDaysOrNull(report.criticalAfter) << ",\n"
        << "  \"oldAfter\": " << limitObject(report.oldAfter) << ",\n"
        << "  \"criticalAfter\": " << limitObject(report.criticalAfter) << ",\n"
        << "  \"timeoutSeconds\": " << report.deadline.count() << ",\n"
        << "  \"compare\": \"" << compareName(report.compare) << "\",\n"
        << "  \"counts\": {\"locations\": " << t.locations << ", \"current\": " << t.current
        << ", \"old\": " << t.old << ", \"unreachable\": " << t.unreachable
        << ", \"missing\": " << t.missing << ", \"failed\": " << t.failed
        << ", \"differs\": " << t.differs << ", \"unread\": " << t.unread << "},\n"
        << "  \"locations\": [";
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
