// tavrel-check: Check All without a window, for monitoring systems and scripts.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "check/probe_pool.h"
#include "cli/check_command.h"
#include "cli/monitoring_check.h"
#include "platform/system.h"
#ifdef _WIN32
#include "platform/win32/win32_console.h"
#else
#include "prober/prober_file_system.h"
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
    tavrel::win32::prepareConsoleOutput();
#endif
    // The seams and the pool are never destroyed: a probe abandoned at its deadline may
    // still be waiting for its answer when the program ends. Copies are opened read-only.
    // On Linux every call on a checked location is made by the prober, so a dead share
    // holds the prober and never this process; on Windows a given-up call is cancelled.
#ifdef _WIN32
    auto* fileSystem = tavrel::makeSystemFileSystem(tavrel::OpenMode::ReadOnly).release();
#else
    auto* fileSystem = new tavrel::prober::ProberFileSystem(
        tavrel::prober::installedProberProgram(), tavrel::OpenMode::ReadOnly);
#endif
    auto* clock = tavrel::makeSystemClock().release();
    auto* locale = tavrel::makeSystemLocaleFormat().release();
    auto* pool = new tavrel::ProbePool(tavrel::cli::kMonitoringProbeWorkers);

    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now);
    const tavrel::FileTime nowUtc{
        seconds.count(),
        static_cast<std::int32_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(now - seconds).count())};

    std::function<void()> beforeCheck;
#ifndef _WIN32
    // The prober starts once a check is to run, while the settings are read, so the check
    // finds it ready.
    beforeCheck = [fileSystem] { fileSystem->startNow(); };
#endif
    // Colours on a terminal, unless NO_COLOR asks for none (set and not empty, as
    // no-color.org has it).
    const char* noColor = std::getenv("NO_COLOR");
    const bool colours = isatty(STDOUT_FILENO) == 1 && (noColor == nullptr || *noColor == '\0');
    const tavrel::cli::CommandEnvironment env{*fileSystem,        *clock, *locale, *pool,
                                              TAVREL_SETTINGS_DB, nowUtc, colours, beforeCheck};
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const int status = tavrel::cli::runCheckCommand(arguments, env, std::cout, std::cerr);
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    // Ends at once, without running destructors that abandoned workers could still need.
    std::_Exit(status);
}
