#pragma once
// Whether Qt will find a display to open the window on. Qt ends the process with an abort
// when no platform plugin can start, so the program asks first, the way Qt will choose
// its plugin, and says what to do instead.

#include <memory>
#include <string>

namespace tavrel {

// What decides where Qt opens its windows: Qt's -platform and -display options and the
// environment.
struct DisplaySetting {
    std::string platformOption;  // -platform, empty when not given
    std::string displayOption;   // -display, empty when not given
    std::string qpaPlatform;     // QT_QPA_PLATFORM
    std::string sessionType;     // XDG_SESSION_TYPE
    std::string display;         // DISPLAY
    std::string waylandDisplay;  // WAYLAND_DISPLAY
    std::string waylandSocket;   // WAYLAND_SOCKET, a connection handed over by the parent
    std::string runtimeDir;      // XDG_RUNTIME_DIR
};

// The environment's part of the setting, read from this process.
DisplaySetting currentDisplaySetting(std::string platformOption, std::string displayOption);

// The connections the check tries, as Qt's own plugins would make them.
class DisplayConnector {
public:
    virtual ~DisplayConnector() = default;
    virtual bool waylandPluginInstalled() = 0;
    // Connects to the X server of a display name such as ":0". The system's connector
    // keeps the connection until it is destroyed: an X server without clients resets
    // itself when its last client leaves, and would refuse Qt's connection meanwhile.
    virtual bool connectsToX(const std::string& display) = 0;
    // Connects to the Wayland compositor's socket and disconnects again.
    virtual bool connectsToWayland(const std::string& socketPath) = 0;
};

std::unique_ptr<DisplayConnector> makeSystemDisplayConnector();

// Empty when a platform Qt will try can start; otherwise one line for the user that says
// why there is no window and what to do, without the program's name.
std::string displayProblem(const DisplaySetting& setting, DisplayConnector& connector);

}  // namespace tavrel
