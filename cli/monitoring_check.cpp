/*
 * Runs a plan's probes to their end and turns the outcomes into a Report. runMonitoringCheck fixes
 * the run's times and limits, lets a CheckRun feed a CellCollector, and only then walks the plan's
 * bands to build the locations, leaving out columns that are off. The collector is keyed by slot,
 * so the order in which outcomes arrive has no effect on the order of the report.
 */
#include "cli/monitoring_check.h"

#include <array>
#include <map>

#include "check/check_run.h"
#include "check/row_check.h"

namespace tavrel::cli {

namespace {

// Keeps every cell the run hands on, by slot.
class CellCollector final : public CheckRunObserver {
public:
    void rowStarted(int, const std::string&,
                    const std::array<std::string, kFileSlotCount>&) override {}
    void cellChecked(int slot, int fileSlot, const CellOutcome& outcome) override {
        // File slots count from 1 and the array from 0, so file slot 1 lands in element 0; at()
        // throws on a slot outside the array.
        m_cells[slot].at(static_cast<std::size_t>(fileSlot - 1)) = outcome;
    }

    // Not const, because operator[] adds default cells for a slot that had no outcome.
    const std::array<CellOutcome, kFileSlotCount>& cellsOf(int slot) { return m_cells[slot]; }

private:
    std::map<int, std::array<CellOutcome, kFileSlotCount>> m_cells;
};

}  // namespace

std::string monitoringCaption(const std::string& path) {
    std::string caption = StripServer(path);
    // The window's caption for a local path is " Drive" (or "C Drive"); a leading space
    // would make a label or a field that matches nothing.
    if (!caption.empty() && caption.front() == ' ') {
        caption.erase(0, 1);
    }
    return caption;
}

Report runMonitoringCheck(const CheckPlan& plan, const CheckEnvironment& env) {
    Report report;
    report.runUtc = env.now;
    report.runLocal = env.clock.utcToLocal(env.now);
    // Local minus UTC, so a clock two hours ahead of UTC gives 7200.
    report.utcOffsetSeconds = static_cast<int>(secondsOf(report.runLocal) - env.now.seconds);
    report.oldAfter = AgeLimit::ofDays(plan.settings.daysTooOld);
    report.deadline = std::chrono::seconds(plan.settings.locationTimeoutSeconds);

    CheckRunSpec spec = specFor(plan.checkOrder(), plan.settings, OnFailure::Continue);
    spec.endBy = env.endBy;
    CellCollector collector;
    {
        CheckRun run(env.pool, CellCheckEnvironment{env.fileSystem, env.clock, env.locale}, spec,
                     collector);
        run.runToEnd();
    }

    for (const int slot : plan.bandOrder()) {
        LocationReport location;
        location.slot = slot;
        location.path = plan.settings.path(slot);
        location.server = monitoringCaption(location.path);
        for (int f = 1; f <= kFileSlotCount; ++f) {
            if (plan.isColumnOn(f)) {
                location.cells.push_back(
                    {f, plan.settings.fileName(f),
                     collector.cellsOf(slot).at(static_cast<std::size_t>(f - 1))});
            }
        }
        report.locations.push_back(std::move(location));
    }
    return report;
}

}  // namespace tavrel::cli
