/*
 * Writes the report as a monitoring plugin's output: one summary line with performance data, then
 * a line for each unreachable location or problem cell. The totals and the state word come from
 * tally and exitStatus, while the wording of a single cell comes from problemOf, whose empty
 * result means that no line is written. Names and reasons pass through pluginText before they
 * reach the output.
 */
#include <algorithm>

#include "cli/escaping.h"
#include "cli/formats.h"

namespace tavrel::cli {

namespace {

// Only 1 takes the singular: "0 copies", "1 copy", "2 copies".
std::string counted(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

const char* stateWord(ExitStatus status) {
    switch (status) {
        case kExitOk:
            return "OK";
        case kExitWarning:
            return "WARNING";
        case kExitCritical:
            return "CRITICAL";
        case kExitUnknown:
            break;
    }
    return "UNKNOWN";
}

std::string noAnswer(const Report& report) {
    return " (no answer within " + std::to_string(report.deadline.count()) + " s)";
}

// What one cell says in the list of problems; empty when it is no problem.
std::string problemOf(const Report& report, const CellOutcome& outcome) {
    switch (outcome.status) {
        case CellStatus::Current:
        case CellStatus::Old:
            // Asked before the Current test because the critical age can lie below the age for
            // old: with 7 days for old and 3 for critical, a copy of 5 days may be Current and
            // still critical. The text reads criticalDays without a test, so isCritical must hold
            // only when it is set.
            if (isCritical(report, outcome)) {
                return "CRITICAL: old, " + outcome.result.dateText + ", " +
                       counted(static_cast<int>(outcome.ageDays.value_or(0)), "day", "days") +
                       " (more than " + std::to_string(*report.criticalDays) + ")";
            }
            if (outcome.status == CellStatus::Current) {
                return {};
            }
            return "WARNING: old, " + outcome.result.dateText + ", " +
                   counted(static_cast<int>(outcome.ageDays.value_or(0)), "day", "days") +
                   " (more than " + std::to_string(report.daysTooOld) + ")";
        case CellStatus::CannotAccess:
            return std::string("CRITICAL: ") + kCannotAccessFile +
                   (outcome.timedOut ? noAnswer(report) : "");
        case CellStatus::Failed:
            return "CRITICAL: " + outcome.errorMessage;
        // Other statuses give no line here; an unreachable location is reported as a whole by
        // writeNagios.
        default:
            return {};
    }
}

}  // namespace

void writeNagios(const Report& report, std::ostream& out) {
    const Tally t = tally(report);
    const ExitStatus status = exitStatus(report);
    std::string summary = std::string("TAVREL ") + stateWord(status) + ": " +
                          counted(t.locations, "location", "locations") + ", " +
                          counted(t.current, "copy", "copies") + " current";
    const std::pair<int, const char*> problems[] = {{t.old, "old"},
                                                    {t.unreachable, "unreachable"},
                                                    {t.missing, "missing"},
                                                    {t.failed, "failed"}};
    // Zero counts are left out of the summary but stay in the performance data, so a graph keeps
    // its series.
    for (const auto& [count, word] : problems) {
        if (count > 0) {
            summary += ", " + std::to_string(count) + " " + word;
        }
    }
    // Each value is followed by warning, critical and minimum. An oldest copy of 9 days with
    // thresholds 7 and 30 gives "oldest_age_days=9;7;30;0"; without a critical age that field
    // stays empty, "9;7;;0". "U" is the convention's mark for a value that could not be
    // determined.
    out << summary << " | current=" << t.current << ";;;0 old=" << t.old
        << ";;;0 unreachable=" << t.unreachable << ";;;0 missing=" << t.missing
        << ";;;0 failed=" << t.failed
        << ";;;0 oldest_age_days="
        // A copy stamped later than the run is as new as one of today: no age below 0.
        << (t.oldestAgeDays ? std::to_string(std::max(0LL, *t.oldestAgeDays)) : std::string("U"))
        << ";" << report.daysTooOld << ";"
        << (report.criticalDays ? std::to_string(*report.criticalDays) : std::string()) << ";0\n";

    for (const LocationReport& location : report.locations) {
        const std::string where = pluginText(location.server) + " " + pluginText(location.path);
        if (location.unreachable()) {
            bool timedOut = false;
            for (const CellReport& cell : location.cells) {
                // One cell that timed out is enough to add the waiting time to the location's
                // line.
                timedOut = timedOut || cell.outcome.timedOut;
            }
            out << "CRITICAL: " << where << ": " << kUnreachable
                << (timedOut ? noAnswer(report) : "") << '\n';
            // One line stands for the whole location, so its files are not listed again.
            continue;
        }
        for (const CellReport& cell : location.cells) {
            const std::string problem = problemOf(report, cell.outcome);
            if (!problem.empty()) {
                // The problem's word first, so each line reads on its own.
                const auto colon = problem.find(": ");
                // Splits at the first ": ", which problemOf puts after the state word, and sets
                // the place between: "WARNING: old, ..." becomes "WARNING: server path+file: old,
                // ...". A later ": " inside an error message stays untouched. A new text in
                // problemOf must keep this form.
                out << problem.substr(0, colon) << ": " << where << pluginText(cell.fileName)
                    << ": " << pluginText(problem.substr(colon + 2)) << '\n';
            }
        }
    }
}

void writeNagiosFailure(const std::string& reason, std::ostream& out) {
    out << "TAVREL UNKNOWN: " << pluginText(reason) << '\n';
}

}  // namespace tavrel::cli
