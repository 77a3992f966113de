/*
 * Predicts whether Qt can open a window by going through the candidate platform plugins in order
 * and stopping at the first one with no problem. displayProblem() gets the candidates from
 * platformsToTry(), puts each to xcbProblem() or waylandProblem(), and returns the joined reasons
 * only when none can start. The decisions work on a DisplaySetting filled beforehand and reach the
 * system only through a DisplayConnector. The connector must stay alive until Qt has connected,
 * since destroying it drops the X connection it holds.
 */
#include "app/display_probe.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include <QLibraryInfo>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include "platform/posix/file_descriptor.h"
#endif

namespace tavrel {

namespace {

// An unset variable and an empty one both come back as "", so the empty() tests further down treat
// them alike. Building a string from the null that getenv() returns for an unset name would be
// undefined.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Empty parts are dropped: "wayland;;xcb" gives two parts, and an empty text gives none.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        // find() returns npos after the last separator, and min() turns that into the end of the
        // text. For "a;b" the parts run 0 to 1 and 2 to 3; start then becomes 4, past the size of
        // 3, and the loop ends.
        const std::size_t end = std::min(text.find(separator, start), text.size());
        if (end > start) {
            parts.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return parts;
}

// The platform plugins Qt tries, in its order: -platform, else QT_QPA_PLATFORM, else its
// default (X11), with the Wayland plugin first wherever a Wayland compositor is announced.
std::vector<std::string> platformsToTry(const DisplaySetting& setting) {
    if (!setting.platformOption.empty()) {
        return split(setting.platformOption, ';');
    }
    if (!setting.qpaPlatform.empty()) {
        return split(setting.qpaPlatform, ';');
    }
#ifdef _WIN32
    return {"windows"};
#endif
    // Either sign is enough. With only the session type set, waylandProblem() falls back to the
    // name wayland-0.
    if (!setting.waylandDisplay.empty() || setting.sessionType == "wayland") {
        return {"wayland", "xcb"};
    }
    return {"xcb"};
}

// Why the X11 plugin cannot start; empty when it can.
std::string xcbProblem(const DisplaySetting& setting, DisplayConnector& connector,
                       bool waylandTried) {
    const std::string display =
        setting.displayOption.empty() ? setting.display : setting.displayOption;
    if (display.empty()) {
        // The hint is left out once a Wayland plugin has been tried, because its own reason is
        // then already in the message.
        if (!setting.waylandDisplay.empty() && !waylandTried) {
            return std::string(
                       "DISPLAY is not set, but WAYLAND_DISPLAY is (start Tavrel with "
                       "QT_QPA_PLATFORM=wayland to use the Wayland display") +
                   (connector.waylandPluginInstalled() ? "" : ", after installing qt6-wayland") +
                   ")";
        }
        return "DISPLAY is not set (start Tavrel on a graphical desktop, or under a virtual X "
               "server: xvfb-run -a tavrel)";
    }
    if (!connector.connectsToX(display)) {
        return "the X display \"" + display +
               "\" does not accept a connection (check DISPLAY, and XAUTHORITY for the right "
               "to use it)";
    }
    return {};
}

// Why a Wayland plugin cannot start; empty when it can. The compositor is found as the
// Wayland client library finds it.
std::string waylandProblem(const DisplaySetting& setting, DisplayConnector& connector) {
    // Asked first, because a compositor that answers is of no use without the plugin.
    if (!connector.waylandPluginInstalled()) {
        return "Qt's Wayland platform plugin is not installed (install the package qt6-wayland, "
               "or start Tavrel with QT_QPA_PLATFORM=xcb)";
    }
    // An inherited connection needs no socket path, so the name and the runtime directory are not
    // looked at.
    if (!setting.waylandSocket.empty()) {
        return {};
    }
    // Never empty, which front() below relies on.
    const std::string name =
        setting.waylandDisplay.empty() ? std::string("wayland-0") : setting.waylandDisplay;
    std::string path = name;
    // An absolute name is the path itself; any other is taken under the runtime directory, so
    // "/run/user/1000" and "wayland-0" give "/run/user/1000/wayland-0".
    if (name.front() != '/') {
        if (setting.runtimeDir.empty()) {
            return "XDG_RUNTIME_DIR is not set, so there is no Wayland display to find (start "
                   "Tavrel on a graphical desktop)";
        }
        path = setting.runtimeDir + "/" + name;
    }
    if (!connector.connectsToWayland(path)) {
        return "the Wayland display \"" + name +
               "\" does not accept a connection (check WAYLAND_DISPLAY)";
    }
    return {};
}

#ifndef _WIN32
// Asks the running system. It owns at most one X connection, and copying is deleted because two
// owners would disconnect it twice.
class SystemDisplayConnector final : public DisplayConnector {
public:
    bool waylandPluginInstalled() override {
        // Where Qt looks for platform plugins.
        std::vector<std::filesystem::path> dirs;
        if (const std::string own = environment("QT_QPA_PLATFORM_PLUGIN_PATH"); !own.empty()) {
            dirs.emplace_back(own);
        }
        for (const std::string& dir : split(environment("QT_PLUGIN_PATH"), ':')) {
            // This variable lists plugin roots, so the subfolder is added; the one read above
            // names the platforms folder itself.
            dirs.push_back(std::filesystem::path(dir) / "platforms");
        }
        dirs.push_back(
            std::filesystem::path(QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString()) /
            "platforms");
        std::error_code error;
        const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
        // Without a readable /proc link the program's own folder is left out and the other places
        // still count.
        if (!error) {
            dirs.push_back(program.parent_path() / "platforms");
        }
        for (const auto& dir : dirs) {
            // With the error code, a folder that does not exist gives an empty range instead of an
            // exception, so the search goes on to the next.
            for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
                const std::string file = entry.path().filename().string();
                if (file.starts_with("libqwayland") && file.ends_with(".so")) {
                    return true;
                }
            }
        }
        return false;
    }

    SystemDisplayConnector() = default;
    SystemDisplayConnector(const SystemDisplayConnector&) = delete;
    SystemDisplayConnector& operator=(const SystemDisplayConnector&) = delete;
    ~SystemDisplayConnector() override {
        if (m_heldX) {
            xcb_disconnect(m_heldX);
        }
    }

    bool connectsToX(const std::string& display) override {
        // xcb_connect() never returns null: a failed attempt is an object in an error state, which
        // still has to be released with xcb_disconnect().
        xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(connection) != 0) {
            xcb_disconnect(connection);
            return false;
        }
        // The old connection goes only after the new one is open, so the server is not left
        // without a client in between.
        if (m_heldX) {
            xcb_disconnect(m_heldX);
        }
        m_heldX = connection;
        return true;
    }

    bool connectsToWayland(const std::string& socketPath) override {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // One byte stays free for the terminating zero, which the zeroed address already holds. A
        // longer path counts as no connection instead of being cut short.
        if (socketPath.size() >= sizeof(address.sun_path)) {
            return false;
        }
        std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
        const FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (!fd.isOpen()) {
            return false;
        }
        const auto* peer = reinterpret_cast<const sockaddr*>(&address);
        return ::connect(fd.get(), peer, sizeof(address)) == 0;
    }

private:
    xcb_connection_t* m_heldX = nullptr;
};
#else
// Windows has its own platform plugin, which always finds the desktop.
class SystemDisplayConnector final : public DisplayConnector {
public:
    bool waylandPluginInstalled() override { return false; }
    bool connectsToX(const std::string&) override { return false; }
    bool connectsToWayland(const std::string&) override { return false; }
};
#endif

}  // namespace

// The two options come from the caller because they are not in the environment; everything else is
// read once here, so later decisions share one snapshot.
DisplaySetting currentDisplaySetting(std::string platformOption, std::string displayOption) {
    DisplaySetting setting;
    setting.platformOption = std::move(platformOption);
    setting.displayOption = std::move(displayOption);
    setting.qpaPlatform = environment("QT_QPA_PLATFORM");
    setting.sessionType = environment("XDG_SESSION_TYPE");
    setting.display = environment("DISPLAY");
    setting.waylandDisplay = environment("WAYLAND_DISPLAY");
    setting.waylandSocket = environment("WAYLAND_SOCKET");
    setting.runtimeDir = environment("XDG_RUNTIME_DIR");
    return setting;
}

std::unique_ptr<DisplayConnector> makeSystemDisplayConnector() {
    return std::make_unique<SystemDisplayConnector>();
}

std::string displayProblem(const DisplaySetting& setting, DisplayConnector& connector) {
    std::string problems;
    bool waylandTried = false;
    for (const std::string& platform : platformsToTry(setting)) {
        // Drops plugin parameters after a colon: "xcb:key=value" becomes "xcb". Without a colon,
        // find() gives npos and the whole name is kept.
        const std::string name = platform.substr(0, platform.find(':'));
        std::string problem;
        if (name == "xcb") {
            problem = xcbProblem(setting, connector, waylandTried);
        } else if (name.starts_with("wayland")) {
            problem = waylandProblem(setting, connector);
            // Set only after the attempt, so with "xcb;wayland" the X11 check still gives its
            // Wayland hint.
            waylandTried = true;
        }
        // Any other plugin (offscreen, vnc, eglfs...) is Qt's to start.
        if (problem.empty()) {
            // One plugin that can start is enough, and reasons gathered from earlier candidates
            // are discarded.
            return {};
        }
        problems += (problems.empty() ? "" : "; and ") + problem;
    }
    // Nothing was gathered only if there was no candidate; the prefix is then left off, since any
    // text would count as a problem.
    return problems.empty() ? problems : "cannot open a window: " + problems;
}

}  // namespace tavrel
