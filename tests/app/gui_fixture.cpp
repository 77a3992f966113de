#include "tests/app/gui_fixture.h"

#include "app/application.h"

namespace tavrel::testing {

GuiEnvironment::GuiEnvironment() {
    if (auto* app = qobject_cast<TavrelApplication*>(QCoreApplication::instance())) {
        app->setEventGuard(&guard);
    }
}

GuiEnvironment::~GuiEnvironment() {
    // Probes a test left behind must let go of the file system before it goes.
    probePool.waitUntilQuiet(std::chrono::seconds(30));
    if (auto* app = qobject_cast<TavrelApplication*>(QCoreApplication::instance())) {
        app->setEventGuard(nullptr);
    }
}

}  // namespace tavrel::testing
