/*
 * Reduces the cells of a check to counts, ages and one exit status, and supplies the names and
 * time text for output. A found cell's status depends on its age, so applyAgeLimit has to run
 * before tally and exitStatus if their results are to follow the report's own limit. Ages in
 * seconds are worked out on demand from the run time stored in the report, not from the clock, so
 * repeated calls agree. Apart from applyAgeLimit, which changes statuses in place, the functions
 * leave the report as it is.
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
            if (outcome.ageDays && isFound(outcome)) {
                t.oldestAgeDays =
                    std::max(t.oldestAgeDays.value_or(*outcome.ageDays), *outcome.ageDays);
            }
            if (const auto age = ageSeconds(report, outcome); age && isFound(outcome)) {
                // Seeded with the cell's own age and not with 0, so that a lone negative age, from
                // a copy dated after the run, is kept.
                t.oldestAgeSeconds = std::max(t.oldestAgeSeconds.value_or(*age), *age);
            }
            // Counted apart from the status, so one copy can add to both old and differs.
            t.differs += cell.comparison == Comparison::Differs ? 1 : 0;
            t.unread += cell.comparison == Comparison::Unread ? 1 : 0;
        }
    }
    return t;
}

bool isFound(const CellOutcome& outcome) {
    return outcome.status == CellStatus::Current || outcome.status == CellStatus::Old;
}

bool isCritical(const Report& report, const CellOutcome& outcome) {
    return report.criticalAfter && isFound(outcome) &&
           report.criticalAfter->exceededBy(outcome.ageDays, ageSeconds(report, outcome));
}

void applyAgeLimit(Report& report) {
    for (LocationReport& location : report.locations) {
        for (CellReport& cell : location.cells) {
            CellOutcome& outcome = cell.outcome;
            // Other cells keep their status. Current and old both count as found, so the limit can
            // be applied again after it changes.
            if (isFound(outcome)) {
                const bool old =
                    report.oldAfter.exceededBy(outcome.ageDays, ageSeconds(report, outcome));
                outcome.status = old ? CellStatus::Old : CellStatus::Current;
                outcome.result.old = old;
            }
        }
    }
}

ExitStatus differsStatus(const Report& report) {
    return report.differsCritical ? kExitCritical : kExitWarning;
}

ExitStatus exitStatus(const Report& report) {
    const Tally t = tally(report);
    bool tooOld = false;
    for (const LocationReport& location : report.locations) {
        for (const CellReport& cell : location.cells) {
            // The tally has no count of copies past the critical age, so the cells are gone
            // through again for it.
            tooOld = tooOld || isCritical(report, cell.outcome);
        }
    }
    const bool differing = t.differs > 0 || t.unread > 0;
    // Critical reasons are tested first, so they win over old copies. A report without cells ends
    // as ok.
    if (t.unreachable > 0 || t.missing > 0 || t.failed > 0 || tooOld ||
        (differing && differsStatus(report) == kExitCritical)) {
        return kExitCritical;
    }
    return t.old > 0 || differing ? kExitWarning : kExitOk;
}

const char* comparisonName(Comparison comparison) {
    switch (comparison) {
        case Comparison::None:
            break;
        case Comparison::Newest:
            return "newest";
        case Comparison::Same:
            return "same";
        case Comparison::Differs:
            return "differs";
        case Comparison::Unread:
            return "unread";
    }
    return "";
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
    return "failed";
}

// Meant for taking the difference of two results. A time of 13:42:36 adds 46800 + 2520 + 36 =
// 49356 seconds to those of its day.
long long secondsOf(const LocalDateTime& local) {
    return daysFromCivil(local.year, local.month, local.day) * 86400LL + local.hour * 3600LL +
           local.minute * 60LL + local.second;
}

std::optional<long long> ageSeconds(const Report& report, const CellOutcome& outcome) {
    if (outcome.lastWriteUtc) {
        // Whole seconds elapsed, rounded down.
        long long age = report.runUtc.seconds - outcome.lastWriteUtc->seconds;
        // A run at 100 s and 200 ns and a write at 90 s and 500 ns are 10 apart in seconds, but 9
        // whole seconds have passed.
        if (report.runUtc.nanoseconds < outcome.lastWriteUtc->nanoseconds) {
            --age;
        }
        return age;
    }
    if (!outcome.stamp) {
        return std::nullopt;
    }
    // Both are wall-clock times, so an offset from UTC that they share cancels out.
    return secondsOf(report.runLocal) - secondsOf(*outcome.stamp);
}

std::string isoLocalTime(const LocalDateTime& t, int utcOffsetSeconds) {
    // The sign is written separately: -1800 seconds gives 30 minutes and "-00:30", while the hour
    // part, being 0, could not carry the minus.
    const int offsetMinutes = std::abs(utcOffsetSeconds) / 60;
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", t.year, t.month,
                  t.day, t.hour, t.minute, t.second, utcOffsetSeconds < 0 ? '-' : '+',
                  offsetMinutes / 60, offsetMinutes % 60);
    return text;
}

}  // namespace tavrel::cli
