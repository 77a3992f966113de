// Tavrel: compares the copies of the same files kept at several locations.

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <QFile>

#include "app/application.h"
#include "app/command_line.h"
#include "app/display_probe.h"
#include "app/environment.h"
#include "app/main_window.h"
#include "check/row_check.h"
#include "platform/system.h"
#ifdef _WIN32
#include "platform/win32/win32_console.h"
#endif
#ifndef _WIN32
#include "prober/prober_file_system.h"
#endif
#include "settings/settings_store.h"

int main(int argc, char** argv) {
    // The command line is read before anything needs a display, so --help, --version and
    // a mistyped option answer anywhere.
    const tavrel::CommandLine commandLine =
        tavrel::readCommandLine(tavrel::commandLineArguments(argc, argv));
    if (commandLine.exitStatus) {
#ifdef _WIN32
        tavrel::win32::attachParentConsole();
#endif
        std::fputs(commandLine.output.toLocal8Bit().constData(), stdout);
        std::fputs(commandLine.error.toLocal8Bit().constData(), stderr);
        return *commandLine.exitStatus;
    }
    auto connector = tavrel::makeSystemDisplayConnector();
    const std::string noDisplay =
        tavrel::displayProblem(tavrel::currentDisplaySetting(commandLine.platform.toStdString(),
                                                             commandLine.display.toStdString()),
                               *connector);
    if (!noDisplay.empty()) {
        std::fprintf(stderr, "tavrel: %s\n", noDisplay.c_str());
        return tavrel::kExitNoDisplay;
    }

    tavrel::TavrelApplication app(argc, argv);
    tavrel::QtMessagePresenter presenter;
    tavrel::EventGuard guard(presenter);
    app.setEventGuard(&guard);
    // Qt has its own connection to the display now.
    connector.reset();

#ifdef _WIN32
    const auto registry = tavrel::makeSystemRegistry();
#else
    const auto registry =
        commandLine.settingsFile.isEmpty()
            ? tavrel::makeSystemRegistry()
            : tavrel::makeFileRegistry(QFile::encodeName(commandLine.settingsFile).toStdString());
#endif
#ifdef _WIN32
    const auto fileSystem = tavrel::makeSystemFileSystem();
#else
    // Every call on a checked location is made by the prober, started at the first check:
    // a dead share holds the prober and never this process.
    const auto fileSystem = tavrel::prober::makeLocationFileSystem(tavrel::OpenMode::ReadWrite);
#endif
    const auto clock = tavrel::makeSystemClock();
    const auto locale = tavrel::makeSystemLocaleFormat();
    // Who may change the machine's settings is told to a user who may only read them; of a
    // store named on the command line nothing more is known than the store says itself.
    tavrel::SettingsStore store(*registry, commandLine.settingsFile.isEmpty()
                                               ? tavrel::machineStoreWriters()
                                               : std::string());
    tavrel::ProbePool probePool(tavrel::kProbesPerCheckAll);
    tavrel::Environment env{store, *fileSystem, *clock, *locale, presenter, guard, probePool};

    int status = 0;
    {
        tavrel::TForm1 window(env);
        // Centred on the screen when first shown.
        window.show();
        // Asks for the focus, so the start-up runs even where no window manager hands it out.
        window.activateWindow();
        status = app.exec();
    }
    app.setEventGuard(nullptr);
    if (!probePool.waitUntilQuiet(std::chrono::milliseconds(0))) {
        // A probe is still waiting for a share that does not answer. Its worker is never
        // waited for: the window is gone, so end here rather than tear down what that
        // worker may still be using. The prober stuck in the call stays behind on its own.
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
