#include "tests/app/gui_fixture.h"

#include "app/application.h"

namespace tavrel::testing {

GuiEnvironment::GuiEnvironment() {
    if (auto* app = qobject_cast<TavrelApplication*>(QCoreApplication::instance())) {
        app->setPresenter(&presenter);
    }
}

GuiEnvironment::~GuiEnvironment() {
    if (auto* app = qobject_cast<TavrelApplication*>(QCoreApplication::instance())) {
        app->setPresenter(nullptr);
    }
}

}  // namespace tavrel::testing
