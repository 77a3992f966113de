/*
 * Derives counts, ages, names and the exit status from a finished Report, without changing it. The
 * tally goes over every cell once, and the exit status is decided from its counts and the greatest
 * age. The remaining functions look at a single cell or time.
 */
#include "cli/report.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/calendar.h"

namespace tavrel::cli {

bool LocationReport::unreachable() const {
    return std::any_of(cells.begin(), cells.end(), [](const CellReport& cell) {
        return cell.outcome.status == CellStatus::Unreachable;
    });
}

Tally tally(const Report& report) {
    Tally t;
    t.locations = static_cast<int>(report.locations.size());
    for (const LocationReport& location : report.locations) {
        for (const CellReport& cell : location.cells) {
            const CellOutcome& outcome = cell.outcome;
            switch (outcome.status) {
                case CellStatus::Off:
                    // A column that is off adds to no count, though its location is still counted.
                    break;
                case CellStatus::Current:
                    ++t.current;
                    break;
                case CellStatus::Old:
                    ++t.old;
                    break;
                case CellStatus::Unreachable:
                    ++t.unreachable;
                    break;
                case CellStatus::CannotAccess:
                    ++t.missing;
                    break;
                case CellStatus::Failed:
                    ++t.failed;
                    break;
            }
            // Only copies that are current or old take part in the age. The first age found stands
            // for itself instead of being compared with 0; ages 3, 9 and 5 leave 9.
            if (outcome.ageDays &&
                (outcome.status == CellStatus::Current || outcome.status == CellStatus::Old)) {
                t.oldestAgeDays =
                    std::max(t.oldestAgeDays.value_or(*outcome.ageDays), *outcome.ageDays);
            }
        }
    }
    return t;
}

// Uses the same conditions as tally and exitStatus, so a cell marked critical here also makes the
// run critical. The limit itself is still allowed: with 7 critical days, 7 passes and 8 does not.
bool isCritical(const Report& report, const CellOutcome& outcome) {
    return report.criticalDays && outcome.ageDays &&
           (outcome.status == CellStatus::Current || outcome.status == CellStatus::Old) &&
           *outcome.ageDays > *report.criticalDays;
}

ExitStatus exitStatus(const Report& report) {
    const Tally t = tally(report);
    const bool tooOld =
        report.criticalDays && t.oldestAgeDays && *t.oldestAgeDays > *report.criticalDays;
    if (t.unreachable > 0 || t.missing > 0 || t.failed > 0 || tooOld) {
        return kExitCritical;
    }
    // Reached only when nothing is critical. A report without locations ends as kExitOk.
    return t.old > 0 ? kExitWarning : kExitOk;
}

const char* statusName(CellStatus status) {
    switch (status) {
        case CellStatus::Off:
            return "off";
        case CellStatus::Current:
            return "current";
        case CellStatus::Old:
            return "old";
        case CellStatus::Unreachable:
            return "unreachable";
        case CellStatus::CannotAccess:
            return "cannot_access";
        case CellStatus::Failed:
            return "failed";
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new status is not handled.
    return "failed";
}

long long secondsOf(const LocalDateTime& local) {
    return daysFromCivil(local.year, local.month, local.day) * 86400LL + local.hour * 3600LL +
           local.minute * 60LL + local.second;
}

std::optional<long long> ageSeconds(const Report& report, const CellOutcome& outcome) {
    if (!outcome.stamp) {
        return std::nullopt;
    }
    // Both times are local wall-clock times. The result is negative when the stamp lies after the
    // run.
    return secondsOf(report.runLocal) - secondsOf(*outcome.stamp);
}

std::string isoLocalTime(const LocalDateTime& t, int utcOffsetSeconds) {
    // The sign is printed separately, so the parts are computed from the absolute value: -12600
    // gives 210 minutes and "-03:30".
    const int offsetMinutes = std::abs(utcOffsetSeconds) / 60;
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", t.year, t.month,
                  t.day, t.hour, t.minute, t.second, utcOffsetSeconds < 0 ? '-' : '+',
                  offsetMinutes / 60, offsetMinutes % 60);
    return text;
}

}  // namespace tavrel::cli
