/*
 * Writes a report as monitoring plugin output: a summary line with performance data after a "|",
 * then a line for each problem. The counts come from tally and the overall state from exitStatus,
 * while problemOf and comparisonProblemOf judge single cells. Both return either an empty string
 * or text that starts with a state word and ": ", and writeNagios splits it there to put the
 * location and file name in between. A new kind of problem has to keep that shape.
 */
#include <algorithm>

#include "cli/escaping.h"
#include "cli/formats.h"

namespace tavrel::cli {

namespace {

// Only a count of exactly 1 takes the singular, so 0 gives "0 copies".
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
        // Leaves the switch for the return below, which also serves a value outside the
        // enumerators. Without a default label, a compiler can warn when a new enumerator is not
        // handled here.
        case kExitUnknown:
            break;
    }
    return "UNKNOWN";
}

std::string noAnswer(const Report& report) {
    return " (no answer within " + std::to_string(report.deadline.count()) + " s)";
}

// How old a copy is, in the terms of the threshold it is judged by.
std::string ageOf(const Report& report, const CellOutcome& outcome, const AgeLimit& limit) {
    // A limit in whole days is answered in whole days, as in "3 days (more than 2)"; a limit with
    // a unit shows the exact age against the limit as spelled.
    if (limit.wholeDays) {
        return counted(static_cast<int>(outcome.ageDays.value_or(0)), "day", "days") +
               " (more than " + std::to_string(limit.days) + ")";
    }
    return durationText(ageSeconds(report, outcome).value_or(0)) + " (more than " + limit.spelled +
           ")";
}

// What one cell says in the list of problems; empty when it is no problem.
std::string problemOf(const Report& report, const CellOutcome& outcome) {
    switch (outcome.status) {
        case CellStatus::Current:
        case CellStatus::Old:
            // Asked before the Current test, because a copy can be both current and critical:
            // parseOptions compares the two ages only when both are given, so a critical age of 1
            // day may meet a stored warning age of 5. The dereference below relies on isCritical
            // being true only when criticalAfter is set.
            if (isCritical(report, outcome)) {
                return "CRITICAL: old, " + outcome.result.dateText + ", " +
                       ageOf(report, outcome, *report.criticalAfter);
            }
            if (outcome.status == CellStatus::Current) {
                return {};
            }
            return "WARNING: old, " + outcome.result.dateText + ", " +
                   ageOf(report, outcome, report.oldAfter);
        case CellStatus::CannotAccess:
            return std::string("CRITICAL: ") + kCannotAccessFile +
                   (outcome.timedOut ? noAnswer(report) : "");
        case CellStatus::Failed:
            return "CRITICAL: " + outcome.errorMessage;
        // Other statuses add no line for the cell. An unreachable location gets one line of its
        // own in writeNagios, and missing copies show up in the summary's counts.
        default:
            return {};
    }
}

// What comparing the copy found, as a problem; empty when it is none.
std::string comparisonProblemOf(const Report& report, const CellReport& cell,
                                const std::string& newestAt) {
    // One state word serves both results, so a copy that could not be compared weighs as much as
    // one that differs.
    const std::string word = stateWord(differsStatus(report));
    if (cell.comparison == Comparison::Differs) {
        if (report.compare == CompareMode::Size) {
            return word + ": differs, " +
                   counted(static_cast<int>(cell.outcome.bytes.value_or(0)), "byte", "bytes") +
                   ", the newest copy has " + newestAt;
        }
        return word + ": differs, other bytes than the newest copy at " + newestAt;
    }
    if (cell.comparison == Comparison::Unread) {
        return word + ": not compared, " + cell.unreadReason;
    }
    return {};
}

// Where the newest copy of each file slot is, as the problem lines name it.
std::string newestCopyText(const Report& report, int fileSlot) {
    // The first cell marked Newest in report order is the one named, even if several copies carry
    // the mark.
    for (const LocationReport& location : report.locations) {
        for (const CellReport& cell : location.cells) {
            if (cell.fileSlot == fileSlot && cell.comparison == Comparison::Newest) {
                std::string text;
                if (report.compare == CompareMode::Size) {
                    // The count leads so that it completes "the newest copy has ..." in
                    // comparisonProblemOf; when contents are compared, only the place is returned,
                    // to follow "the newest copy at".
                    text =
                        counted(static_cast<int>(cell.outcome.bytes.value_or(0)), "byte", "bytes") +
                        " at ";
                }
                return text + location.server + " " + location.path;
            }
        }
    }
    return "?";
}

// An empty string leaves the threshold field blank, which means no threshold in performance data.
// A limit such as 6h has no value in days, so it stays blank for oldest_age_days and appears only
// with oldest_age.
std::string thresholdOf(const std::optional<AgeLimit>& limit, bool inSeconds) {
    if (!limit) {
        return {};
    }
    if (inSeconds) {
        return std::to_string(limit->inSeconds());
    }
    return limit->wholeDays ? std::to_string(limit->days) : std::string();
}

// Each copy's age and size, labelled by its location slot and file slot ("l10_f1_age"):
// short, without spaces or quotes, as the plugin guidelines ask; "U" where not found.
std::string perCopyPerformance(const Report& report) {
    std::string data;
    const std::string warning = thresholdOf(report.oldAfter, true);
    const std::string critical = thresholdOf(report.criticalAfter, true);
    for (const LocationReport& location : report.locations) {
        for (const CellReport& cell : location.cells) {
            const std::string label =
                "l" + std::to_string(location.slot) + "_f" + std::to_string(cell.fileSlot);
            const auto age = ageSeconds(report, cell.outcome);
            const bool found = isFound(cell.outcome);
            // Each entry starts with a space, since the text is appended straight after the
            // summary's own data. With a warning limit of 172800 s and no critical one, a copy may
            // read " l10_f1_age=3600s;172800;;0 l10_f1_size=1200B;;;0".
            data += " ";
            data += label;
            data += "_age=";
            data += found && age ? std::to_string(std::max(0LL, *age)) + "s" : std::string("U");
            data += ";";
            data += warning;
            data += ";";
            data += critical;
            data += ";0 ";
            data += label;
            data += "_size=";
            data += found && cell.outcome.bytes ? std::to_string(*cell.outcome.bytes) + "B"
                                                : std::string("U");
            data += ";;;0";
        }
    }
    return data;
}

}  // namespace

void writeNagios(const Report& report, std::ostream& out) {
    const Tally t = tally(report);
    const ExitStatus status = exitStatus(report);
    std::string summary = std::string("TAVREL ") + stateWord(status) + ": " +
                          counted(t.locations, "location", "locations") + ", " +
                          counted(t.current, "copy", "copies") + " current";
    const std::pair<int, const char*> problems[] = {
        {t.old, "old"},       {t.unreachable, "unreachable"}, {t.missing, "missing"},
        {t.failed, "failed"}, {t.differs, "differing"},       {t.unread, "not compared"}};
    // Counts of 0 are left out of the sentence, but the performance data below still carries them,
    // so a graph gets a value on each run.
    for (const auto& [count, word] : problems) {
        if (count > 0) {
            summary += ", " + std::to_string(count) + " " + word;
        }
    }
    // Each entry is value;warning;critical;minimum, so ";;;0" means no thresholds and a minimum of
    // 0.
    out << summary << " | current=" << t.current << ";;;0 old=" << t.old
        << ";;;0 unreachable=" << t.unreachable << ";;;0 missing=" << t.missing
        << ";;;0 failed=" << t.failed
        << ";;;0 oldest_age_days="
        // A copy stamped later than the run is as new as one of today: no age below 0.
        << (t.oldestAgeDays ? std::to_string(std::max(0LL, *t.oldestAgeDays)) : std::string("U"))
        << ";" << thresholdOf(report.oldAfter, false) << ";"
        << thresholdOf(report.criticalAfter, false) << ";0 oldest_age="
        << (t.oldestAgeSeconds ? std::to_string(std::max(0LL, *t.oldestAgeSeconds)) + "s"
                               : std::string("U"))
        << ";" << thresholdOf(report.oldAfter, true) << ";"
        << thresholdOf(report.criticalAfter, true) << ";0";
    if (report.compare != CompareMode::None) {
        out << " differing=" << t.differs << ";;;0 not_compared=" << t.unread << ";;;0";
    }
    if (report.perfData == PerfDataMode::Copies) {
        out << perCopyPerformance(report);
    }
    out << '\n';

    for (const LocationReport& location : report.locations) {
        const std::string where = pluginText(location.server) + " " + pluginText(location.path);
        // One line stands for the whole location and its cells are skipped, or each of its files
        // would repeat the same problem. One timed-out cell is enough to add the deadline to the
        // line.
        if (location.unreachable()) {
            bool timedOut = false;
            for (const CellReport& cell : location.cells) {
                timedOut = timedOut || cell.outcome.timedOut;
            }
            out << "CRITICAL: " << where << ": " << kUnreachable
                << (timedOut ? noAnswer(report) : "") << '\n';
            continue;
        }
        for (const CellReport& cell : location.cells) {
            // A cell can give two lines, since a copy may be old and differ from the newest at the
            // same time.
            for (const std::string& problem :
                 {problemOf(report, cell.outcome),
                  comparisonProblemOf(report, cell, newestCopyText(report, cell.fileSlot))}) {
                if (problem.empty()) {
                    continue;
                }
                // The problem's word first, so each line reads on its own.
                const auto colon = problem.find(": ");
                // For "WARNING: old, ..." the colon is at 7, so the word is the first 7 characters
                // and the rest starts at 9. The first colon is the one after the state word, so a
                // ": " inside an error message does no harm.
                out << problem.substr(0, colon) << ": " << where << pluginText(cell.fileName)
                    << ": " << pluginText(problem.substr(colon + 2)) << '\n';
            }
        }
    }
}

// Used in place of writeNagios when there is no report; it gives the state and the reason without
// performance data.
void writeNagiosFailure(const std::string& reason, std::ostream& out) {
    out << "TAVREL UNKNOWN: " << pluginText(reason) << '\n';
}

}  // namespace tavrel::cli
