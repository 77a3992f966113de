// The dialog tests run inside one recording application on the offscreen platform.

#include <cstdlib>

#include <gmock/gmock.h>

#include "recording_application.h"

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleMock(&argc, argv);
    tavrel::testing::RecordingApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
