/*
 * Writes a report in the Prometheus text format, one metric family after another. The same two
 * loops over locations and cells recur because the format wants all samples of a family together
 * under its HELP and TYPE lines, which family() writes. Both entry points begin with
 * writeRunFacts, so a run that failed still reports its success flag and time, while the copy
 * families appear only when there is a report.
 */
#include "cli/escaping.h"
#include "cli/formats.h"

namespace tavrel::cli {

namespace {

// Call it once per family, ahead of the samples. The help text is written as it is, so it must not
// hold a line break or a backslash.
void family(std::ostream& out, const char* name, const char* help) {
    out << "# HELP " << name << ' ' << help << "\n# TYPE " << name << " gauge\n";
}

// The location slot and the file slot name each copy alone, so no two copies share a
// series whatever their paths and names (the same name in two columns, names that differ
// only in characters a label shows as "?"); the path and the name are there to read.
std::string labelsOf(const LocationReport& location, const CellReport& cell) {
    // Returned without braces, so that callers can add a label of their own, such as status or
    // result. The slots are numbers and need no escaping, unlike the texts that go through
    // prometheusLabelValue.
    return "slot=\"" + std::to_string(location.slot) + "\",file_slot=\"" +
           std::to_string(cell.fileSlot) + "\",server=\"" + prometheusLabelValue(location.server) +
           "\",path=\"" + prometheusLabelValue(location.path) + "\",file=\"" +
           prometheusLabelValue(cell.fileName) + "\"";
}

// The value is in seconds for both kinds of limit, and only the help text tells them apart. The
// word in which goes into that text and not into the metric name.
void writeThreshold(std::ostream& out, const char* name, const char* which, const AgeLimit& limit) {
    const std::string help =
        limit.wholeDays
            ? std::string("The ") + which +
                  " threshold in seconds, given in whole days: a copy is over it when its age "
                  "in whole days (up to today's midnight) is more than this many days."
            : std::string("The ") + which +
                  " threshold in seconds: a copy is over it when its age is more than this.";
    family(out, name, help.c_str());
    out << name << ' ' << limit.inSeconds() << '\n';
}

// None is left out because writePrometheus skips such cells. A result missing from this list would
// show as 0 in all of a cell's samples.
constexpr Comparison kComparisons[] = {Comparison::Newest, Comparison::Same, Comparison::Differs,
                                       Comparison::Unread};

// A cell with a status that is not listed here still gets its five samples, all 0. A new status
// needs an entry to be visible.
constexpr CellStatus kReportedStatuses[] = {CellStatus::Current, CellStatus::Old,
                                            CellStatus::Unreachable, CellStatus::CannotAccess,
                                            CellStatus::Failed};

void writeRunFacts(const FileTime& runUtc, bool success, std::ostream& out) {
    family(out, "tavrel_check_success", "Whether the check could run (1) or not (0).");
    out << "tavrel_check_success " << (success ? 1 : 0) << '\n';
    family(out, "tavrel_check_timestamp_seconds",
           "When the check ran, in seconds since 1970-01-01 00:00:00 UTC.");
    out << "tavrel_check_timestamp_seconds " << runUtc.seconds << '\n';
}

}  // namespace

void writePrometheus(const Report& report, std::ostream& out) {
    writeRunFacts(report.runUtc, true, out);
    writeThreshold(out, "tavrel_old_after_seconds", "warning", report.oldAfter);
    // Without a critical age the family is absent altogether, since a value of 0 would read as a
    // real threshold.
    if (report.criticalAfter) {
        writeThreshold(out, "tavrel_critical_after_seconds", "critical", *report.criticalAfter);
    }

    family(out, "tavrel_copy_age_seconds",
           "Age of the copy in seconds at the time of the check, from its last-write time; only "
           "for copies found.");
    for (const LocationReport& location : report.locations) {
        for (const CellReport& cell : location.cells) {
            // A copy that was not found gets no sample, as an age of 0 would make it look brand
            // new. The age is written as ageSeconds gives it, without the floor of 0 that the
            // Nagios output applies.
            if (const auto age = ageSeconds(report, cell.outcome); age && isFound(cell.outcome)) {
                out << "tavrel_copy_age_seconds{" << labelsOf(location, cell) << "} " << *age
                    << '\n';
            }
        }
    }
    family(out, "tavrel_copy_size_bytes", "Size of the copy in bytes; only for copies found.");
    for (const LocationReport& location : report.locations) {
        for (const CellReport& cell : location.cells) {
            // Tests whether a size is known, not its value, so an empty file is written as 0.
            if (cell.outcome.bytes) {
                out << "tavrel_copy_size_bytes{" << labelsOf(location, cell) << "} "
                    << *cell.outcome.bytes << '\n';
            }
        }
    }
    family(out, "tavrel_copy_status",
           "Status of the copy: 1 for its status (current, old, unreachable, cannot_access, "
           "failed), 0 for the others.");
    for (const LocationReport& location : report.locations) {
        for (const CellReport& cell : location.cells) {
            const std::string labels = labelsOf(location, cell);
            // Each cell writes a sample for every listed status, so an old copy gives 0, 1, 0, 0,
            // 0. When the status changes, the former one drops to 0 instead of lingering as a
            // series that just stops.
            for (const CellStatus status : kReportedStatuses) {
                out << "tavrel_copy_status{" << labels << ",status=\"" << statusName(status)
                    << "\"} " << (cell.outcome.status == status ? 1 : 0) << '\n';
            }
        }
    }
    // The comparison family comes last so that this return can leave it out, header included, when
    // nothing was compared.
    if (report.compare == CompareMode::None) {
        return;
    }
    family(out, "tavrel_copy_comparison",
           "The copy compared with the newest copy of its file: 1 for its result (newest, same, "
           "differs, unread), 0 for the others; only for copies found.");
    for (const LocationReport& location : report.locations) {
        for (const CellReport& cell : location.cells) {
            // The copy took no part in the comparison, and four zeros would say nothing about it.
            if (cell.comparison == Comparison::None) {
                continue;
            }
            const std::string labels = labelsOf(location, cell);
            // One sample per result, as with the statuses: a differing copy gives 0, 0, 1, 0.
            for (const Comparison result : kComparisons) {
                out << "tavrel_copy_comparison{" << labels << ",result=\"" << comparisonName(result)
                    << "\"} " << (cell.comparison == result ? 1 : 0) << '\n';
            }
        }
    }
}

// Writes no thresholds and no copies, so a reader sees success 0 and no figures that could pass
// for results of this run.
void writePrometheusFailure(const FileTime& runUtc, std::ostream& out) {
    writeRunFacts(runUtc, false, out);
}

}  // namespace tavrel::cli
