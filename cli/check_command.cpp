#include "cli/check_command.h"

#include <cstddef>
#include <exception>
#include <iterator>
#include <sstream>

#include "cli/check_plan.h"
#include "cli/copy_comparison.h"
#include "cli/escaping.h"
#include "cli/formats.h"
#include "cli/monitoring_check.h"
#include "cli/options.h"
#include "cli/output_file.h"
#include "platform/errors.h"
#include "platform/read_only_store.h"
#include "settings/settings_store.h"

namespace tavrel::cli {

namespace {

// The store as it stands, read once and never written.
CheckPlan readPlan(const std::string& storeFile) {
    ReadOnlyStore registry(storeFile);
    SettingsStore store(registry);
    SettingsKey key = store.open();
    if (!key.isOpen()) {
        throw Error("cannot read the settings store " + registry.lastFailure());
    }
    try {
        return readCheckPlan(key);
    } catch (const Error& failure) {
        throw Error("cannot read the settings in " + storeFile + ": " + failure.what());
    }
}

// What the run checks: the stored plan, or none, with the files and locations the command
// line names in place of the stored ones.
CheckPlan planOf(const Options& options, const std::string& machineStore) {
    CheckPlan plan = options.check.noStore ? planWithoutStore()
                                           : readPlan(options.settingsFile.value_or(machineStore));
    nameFilesAndLocations(plan, options.check.files, options.check.locations);
    if (options.warningAge && options.warningAge->wholeDays) {
        plan.settings.daysTooOld = static_cast<std::int32_t>(options.warningAge->days);
    }
    return plan;
}

// The thresholds and the comparison applied to what the run found.
void judgeCopies(Report& report, const Options& options, const CheckEnvironment& env) {
    if (options.warningAge) {
        report.oldAfter = *options.warningAge;
    }
    report.criticalAfter = options.criticalAge;
    report.compare = options.check.compare;
    report.differsCritical = options.check.differsCritical;
    report.perfData = options.check.perfData;
    applyAgeLimit(report);
    compareCopies(report, env);
}

// What each output format writes, and where it says that the check could not run.
struct FormatRules {
    OutputFormat format;
    void (*writeReport)(const Report& report, std::ostream& out, bool colour);
    void (*writeFailure)(const std::string& reason, const FileTime& now, std::ostream& out);
    // The format is for programs: a failure's reason goes to standard error as well.
    bool reasonOnStandardError;
    // Plugins say everything on standard output: no hint at --help on standard error.
    bool usageHint;
};

constexpr FormatRules kFormats[] = {
    {OutputFormat::Text,
     [](const Report& report, std::ostream& out, bool colour) { writeText(report, out, colour); },
     [](const std::string& reason, const FileTime&, std::ostream& out) {
         out << "UNKNOWN: " << printableLine(reason) << '\n';
     },
     false, true},
    {OutputFormat::Json,
     [](const Report& report, std::ostream& out, bool) { writeJson(report, out); },
     [](const std::string& reason, const FileTime&, std::ostream& out) {
         writeJsonFailure(reason, out);
     },
     true, true},
    {OutputFormat::Nagios,
     [](const Report& report, std::ostream& out, bool) { writeNagios(report, out); },
     [](const std::string& reason, const FileTime&, std::ostream& out) {
         writeNagiosFailure(reason, out);
     },
     false, false},
    {OutputFormat::Prometheus,
     [](const Report& report, std::ostream& out, bool) { writePrometheus(report, out); },
     [](const std::string&, const FileTime& now, std::ostream& out) {
         writePrometheusFailure(now, out);
     },
     true, true},
};

// The table is read by the format's value.
constexpr bool rowsInTheOrderOfTheirFormats() {
    for (std::size_t row = 0; row < std::size(kFormats); ++row) {
        if (static_cast<std::size_t>(kFormats[row].format) != row) {
            return false;
        }
    }
    return true;
}
static_assert(rowsInTheOrderOfTheirFormats());
static_assert(std::size(kFormats) == static_cast<std::size_t>(OutputFormat::Prometheus) + 1,
              "one row per format");

const FormatRules& rulesOf(OutputFormat format) {
    return kFormats[static_cast<std::size_t>(format)];
}

// Every way the check cannot run ends here: the report goes to standard output, and to
// the output file as well, so a collector reading it learns that the check failed; the
// reason goes to standard error too where the format is for programs (plugins say
// everything on standard output).
int couldNotRun(const Options& options, const std::string& reason, bool usage, const FileTime& now,
                std::ostream& out, std::ostream& err) {
    const FormatRules& rules = rulesOf(options.format);
    std::ostringstream written;
    rules.writeFailure(reason, now, written);
    const std::string report = written.str();
    out << report;
    if (rules.reasonOnStandardError) {
        err << "tavrel-check: " << printableLine(reason) << '\n';
    }
    if (usage && rules.usageHint) {
        err << "Try 'tavrel-check --help'.\n";
    }
    if (options.outputFile) {
        try {
            replaceFileContents(*options.outputFile, report);
        } catch (const std::exception& failure) {
            err << "tavrel-check: " << printableLine(failure.what()) << '\n';
        }
    }
    return kExitUnknown;
}

std::string writeReport(const Report& report, OutputFormat format, bool colour) {
    std::ostringstream text;
    rulesOf(format).writeReport(report, text, colour);
    return text.str();
}

}  // namespace

int runCheckCommand(const std::vector<std::string>& arguments, const CommandEnvironment& env,
                    std::ostream& out, std::ostream& err) {
    Options options;
    try {
        options = parseOptions(arguments);
    } catch (const UsageError& failure) {
        return couldNotRun(recoverOutputChoice(arguments), failure.what(), true, env.now, out, err);
    }
    if (options.help) {
        out << usageText();
        return kExitOk;
    }
    if (options.version) {
        out << "tavrel-check " << TAVREL_VERSION << '\n';
        return kExitOk;
    }

    if (env.beforeCheck) {
        env.beforeCheck();
    }
    Report report;
    try {
        CheckPlan plan = planOf(options, env.machineStore);
        if (options.timeoutSeconds) {
            plan.settings.locationTimeoutSeconds = *options.timeoutSeconds;
        }
        // The timeout bounds the whole run, from the process's start to its exit, as the
        // monitoring systems that kill an overrunning plugin count it: the comparison of
        // the copies included.
        const auto endBy = env.started +
                           std::chrono::seconds(plan.settings.locationTimeoutSeconds) -
                           kReportMargin;
        const CheckEnvironment checkEnv{env.fileSystem, env.clock, env.locale,
                                        env.pool,       env.now,   endBy};
        report = runMonitoringCheck(plan, checkEnv);
        judgeCopies(report, options, checkEnv);
    } catch (const std::exception& failure) {
        return couldNotRun(options, failure.what(), false, env.now, out, err);
    }

    if (!options.outputFile) {
        out << writeReport(report, options.format, env.colour);
        return exitStatus(report);
    }
    try {
        // A file is no terminal: never coloured.
        replaceFileContents(*options.outputFile, writeReport(report, options.format, false));
    } catch (const std::exception& failure) {
        Options toStandardOutput = options;
        toStandardOutput.outputFile.reset();
        return couldNotRun(toStandardOutput, failure.what(), false, env.now, out, err);
    }
    return exitStatus(report);
}

}  // namespace tavrel::cli
