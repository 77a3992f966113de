// Runs the GUI tests inside the program's own application object, so failures that escape
// a handler reach the event guard exactly as they do in the program.

#include <gmock/gmock.h>

#include "app/application.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleMock(&argc, argv);
    tavrel::TavrelApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}
