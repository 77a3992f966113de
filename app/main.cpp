// Tavrel: compares the copies of the same files kept at several locations.

#include "app/application.h"
#include "app/environment.h"
#include "app/main_window.h"
#include "platform/system.h"
#include "settings/settings_store.h"

int main(int argc, char** argv) {
    tavrel::TavrelApplication app(argc, argv);

    const auto registry = tavrel::makeSystemRegistry();
    const auto fileSystem = tavrel::makeSystemFileSystem();
    const auto clock = tavrel::makeSystemClock();
    const auto locale = tavrel::makeSystemLocaleFormat();
    tavrel::SettingsStore store(*registry);
    tavrel::Environment env{store, *fileSystem, *clock, *locale, app.presenter()};

    tavrel::TForm1 window(env);
    // Centred on the screen when first shown.
    window.show();
    // Asks for the focus, so the start-up runs even where no window manager hands it out.
    window.activateWindow();
    return app.exec();
}
