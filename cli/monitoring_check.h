#pragma once
// Runs Check All without a window: every visible location of the plan, all probes at
// once with their deadline, a failed open reported in its cell rather than ending the run.

#include <chrono>
#include <optional>

#include "check/probe_pool.h"
#include "check/row_check.h"
#include "cli/check_plan.h"
#include "cli/report.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/locale_format.h"

namespace tavrel::cli {

// Enough workers for every probe of a full Check All, so no probe waits for another.
inline constexpr std::size_t kMonitoringProbeWorkers = kProbesPerCheckAll;

struct CheckEnvironment {
    // Must outlive every probe, abandoned ones included.
    FileSystem& fileSystem;
    const Clock& clock;
    const LocaleFormat& locale;
    ProbePool& pool;
    FileTime now;  // the time of the run
    // When the whole check must be over (see CheckRunSpec::endBy), if it must.
    std::optional<std::chrono::steady_clock::time_point> endBy = std::nullopt;
};

Report runMonitoringCheck(const CheckPlan& plan, const CheckEnvironment& env);

// A location's caption as the monitoring output names it: the window's row caption
// without its leading space ("Drive" for the window's " Drive").
std::string monitoringCaption(const std::string& path);

}  // namespace tavrel::cli
