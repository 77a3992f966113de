#pragma once
// tavrel-check from its arguments to its exit status: reads the options, opens the store
// read-only, runs the check and writes the chosen format.

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "check/probe_pool.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/locale_format.h"

namespace tavrel::cli {

struct CommandEnvironment {
    // Must outlive every probe, abandoned ones included.
    FileSystem& fileSystem;
    const Clock& clock;
    const LocaleFormat& locale;
    ProbePool& pool;
    std::string machineStore;  // the store read without --settings
    FileTime now;              // the time of the run
    bool colour = false;       // stdout is a terminal
    // Called once the options have been read and a check is to run, before the settings
    // are read: what the check needs started early (the prober) starts there, and a run
    // that only prints its help, its version or a usage error starts nothing.
    std::function<void()> beforeCheck;
    // When the process started: the timeout bounds the check from there to its exit.
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
};

// What is kept of the timeout for writing the report and exiting once the check has run.
inline constexpr std::chrono::milliseconds kReportMargin{100};

// The exit status: 0 OK, 1 some copy old, 2 a location unreachable, a copy that cannot
// be accessed or an error, 3 the check could not run.
int runCheckCommand(const std::vector<std::string>& arguments, const CommandEnvironment& env,
                    std::ostream& out, std::ostream& err);

}  // namespace tavrel::cli
