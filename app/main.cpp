// Tavrel: compares the copies of the same files kept at several locations.

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/application.h"
#include "app/environment.h"
#include "app/main_window.h"
#include "check/row_check.h"
#include "platform/system.h"
#include "settings/settings_store.h"

int main(int argc, char** argv) {
    tavrel::TavrelApplication app(argc, argv);

    const auto registry = tavrel::makeSystemRegistry();
    const auto fileSystem = tavrel::makeSystemFileSystem();
    const auto clock = tavrel::makeSystemClock();
    const auto locale = tavrel::makeSystemLocaleFormat();
    tavrel::SettingsStore store(*registry);
    tavrel::ProbePool probePool(tavrel::kProbesPerCheckAll);
    tavrel::Environment env{store, *fileSystem, *clock, *locale, app.presenter(), probePool};

    int status = 0;
    {
        tavrel::TForm1 window(env);
        // Centred on the screen when first shown.
        window.show();
        // Asks for the focus, so the start-up runs even where no window manager hands it out.
        window.activateWindow();
        status = app.exec();
    }
    if (!probePool.waitUntilQuiet(std::chrono::milliseconds(0))) {
        // A probe is still stuck in the file system (a share that does not answer). Its
        // worker is never waited for: the window is gone, so end here rather than tear
        // down what that worker may still be using.
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
