#include "cli/check_command.h"

#include <exception>
#include <sstream>

#include "cli/check_plan.h"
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

// The report of a check that could not run, in the chosen format.
std::string failureReport(OutputFormat format, const std::string& reason, const FileTime& now) {
    std::ostringstream report;
    switch (format) {
        case OutputFormat::Nagios:
            writeNagiosFailure(reason, report);
            break;
        case OutputFormat::Json:
            writeJsonFailure(reason, report);
            break;
        case OutputFormat::Prometheus:
            writePrometheusFailure(now, report);
            break;
        case OutputFormat::Text:
            report << "UNKNOWN: " << printableLine(reason) << '\n';
            break;
    }
    return report.str();
}

// Every way the check cannot run ends here: the report goes to standard output, and to
// the output file as well, so a collector reading it learns that the check failed; the
// reason goes to standard error too where the format is for programs (plugins say
// everything on standard output).
int couldNotRun(const Options& options, const std::string& reason, bool usage, const FileTime& now,
                std::ostream& out, std::ostream& err) {
    const std::string report = failureReport(options.format, reason, now);
    out << report;
    if (options.format == OutputFormat::Json || options.format == OutputFormat::Prometheus) {
        err << "tavrel-check: " << printableLine(reason) << '\n';
    }
    if (usage && options.format != OutputFormat::Nagios) {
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
    switch (format) {
        case OutputFormat::Text:
            writeText(report, text, colour);
            break;
        case OutputFormat::Json:
            writeJson(report, text);
            break;
        case OutputFormat::Nagios:
            writeNagios(report, text);
            break;
        case OutputFormat::Prometheus:
            writePrometheus(report, text);
            break;
    }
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

    Report report;
    try {
        CheckPlan plan = readPlan(options.settingsFile.value_or(env.machineStore));
        if (options.timeoutSeconds) {
            plan.settings.locationTimeoutSeconds = *options.timeoutSeconds;
        }
        if (options.warningDays) {
            plan.settings.daysTooOld = *options.warningDays;
        }
        report = runMonitoringCheck(
            plan, CheckEnvironment{env.fileSystem, env.clock, env.locale, env.pool, env.now});
        report.criticalDays = options.criticalDays;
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
