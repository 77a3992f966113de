#include "cli/check_command.h"

#include <exception>

#include "cli/check_plan.h"
#include "cli/formats.h"
#include "cli/monitoring_check.h"
#include "cli/options.h"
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

int couldNotRun(OutputFormat format, const std::string& reason, const FileTime& now,
                std::ostream& out, std::ostream& err) {
    switch (format) {
        case OutputFormat::Nagios:
            // Plugins say everything on stdout.
            writeNagiosFailure(reason, out);
            return kExitUnknown;
        case OutputFormat::Json:
            writeJsonFailure(reason, out);
            break;
        case OutputFormat::Prometheus:
            writePrometheusFailure(now, out);
            break;
        case OutputFormat::Text:
            break;
    }
    err << "tavrel-check: " << reason << '\n';
    return kExitUnknown;
}

}  // namespace

int runCheckCommand(const std::vector<std::string>& arguments, const CommandEnvironment& env,
                    std::ostream& out, std::ostream& err) {
    Options options;
    try {
        options = parseOptions(arguments);
    } catch (const UsageError& failure) {
        err << "tavrel-check: " << failure.what() << "\nTry 'tavrel-check --help'.\n";
        return kExitUnknown;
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
        report = runMonitoringCheck(
            plan, CheckEnvironment{env.fileSystem, env.clock, env.locale, env.pool, env.now});
    } catch (const std::exception& failure) {
        return couldNotRun(options.format, failure.what(), env.now, out, err);
    }

    switch (options.format) {
        case OutputFormat::Text:
            writeText(report, out, env.colour);
            break;
        case OutputFormat::Json:
            writeJson(report, out);
            break;
        case OutputFormat::Nagios:
            writeNagios(report, out);
            break;
        case OutputFormat::Prometheus:
            writePrometheus(report, out);
            break;
    }
    return exitStatus(report);
}

}  // namespace tavrel::cli
