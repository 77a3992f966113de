// tavrel-check: Check All without a window, for monitoring systems and scripts.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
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

namespace {

// When this process started, on the steady clock: the kernel's start time where it tells
// it (counting the loading of the program), otherwise now.
std::chrono::steady_clock::time_point processStart() {
    const auto now = std::chrono::steady_clock::now();
#ifndef _WIN32
    std::FILE* stat = std::fopen("/proc/self/stat", "re");
    if (!stat) {
        return now;
    }
    char text[1024];
    const std::size_t size = std::fread(text, 1, sizeof text - 1, stat);
    std::fclose(stat);
    text[size] = '\0';
    // pid (comm) state ..., field 22 the start in clock ticks since boot; comm may hold
    // spaces and parentheses.
    const char* field = std::strrchr(text, ')');
    for (int n = 2; field && n < 22; ++n) {
        field = std::strchr(field + 1, ' ');
    }
    timespec boot{};
    const long ticks = ::sysconf(_SC_CLK_TCK);
    if (!field || ticks <= 0 || ::clock_gettime(CLOCK_BOOTTIME, &boot) != 0) {
        return now;
    }
    const double startedSeconds = std::strtod(field + 1, nullptr) / static_cast<double>(ticks);
    const double bootSeconds =
        static_cast<double>(boot.tv_sec) + static_cast<double>(boot.tv_nsec) / 1e9;
    const double age = bootSeconds - startedSeconds;
    if (age > 0 && age < 60) {
        return now - std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(age));
    }
#endif
    return now;
}

}  // namespace

int main(int argc, char** argv) {
    const auto started = processStart();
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
    const tavrel::cli::CommandEnvironment env{
        *fileSystem, *clock,  *locale,     *pool,  TAVREL_SETTINGS_DB,
        nowUtc,      colours, beforeCheck, started};
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const int status = tavrel::cli::runCheckCommand(arguments, env, std::cout, std::cerr);
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    // Ends at once, without running destructors that abandoned workers could still need.
    std::_Exit(status);
}
