// The windows under a real window manager: an X server of its own (Xvfb) with openbox,
// the program's application object on the xcb platform. The title bars show exactly the
// windows' captions, and each window's frame, as the window manager draws it, is centred
// on the screen.

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <QCoreApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "app/application.h"
#include "app/error_report.h"
#include "app/launch_error_dialog.h"
#include "app/main_window.h"
#include "dialogs/about_window.h"
#include "dialogs/basics_window.h"
#include "dialogs/prefs_dialog.h"
#include "tests/app/gui_fixture.h"

namespace tavrel {
namespace {

// A child process started with its standard output on a pipe.
struct Child {
    pid_t pid = -1;
    int output = -1;
};

Child start(const std::vector<std::string>& command, bool captureOutput) {
    int pipeEnds[2] = {-1, -1};
    if (captureOutput && pipe(pipeEnds) != 0) {
        return {};
    }
    const pid_t pid = fork();
    if (pid == 0) {
        if (captureOutput) {
            dup2(pipeEnds[1], STDOUT_FILENO);
            close(pipeEnds[0]);
        }
        std::vector<char*> argv;
        for (const std::string& part : command) {
            argv.push_back(const_cast<char*>(part.c_str()));
        }
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    if (captureOutput) {
        close(pipeEnds[1]);
    }
    return {pid, captureOutput ? pipeEnds[0] : -1};
}

void stop(Child& child) {
    if (child.pid > 0) {
        kill(child.pid, SIGTERM);
        waitpid(child.pid, nullptr, 0);
    }
    if (child.output >= 0) {
        close(child.output);
    }
    child = {};
}

// Reads one line of a child's output, waiting for it.
std::optional<std::string> readLine(const Child& child) {
    std::string line;
    char c = 0;
    while (read(child.output, &c, 1) == 1) {
        if (c == '\n') {
            return line;
        }
        line += c;
    }
    return line.empty() ? std::nullopt : std::optional<std::string>(line);
}

std::string commandOutput(const std::string& command) {
    std::string text;
    const std::unique_ptr<FILE, int (*)(FILE*)> out(popen(command.c_str(), "r"), pclose);
    char buffer[256];
    while (out && std::fgets(buffer, sizeof buffer, out.get()) != nullptr) {
        text += buffer;
    }
    return text;
}

// The title the window manager is given: the window's _NET_WM_NAME.
std::string shownTitle(const QWidget& window) {
    const std::string text = commandOutput("xprop -id " + std::to_string(window.winId()) +
                                           " -notype _NET_WM_NAME 2>/dev/null");
    const auto open = text.find('"');
    const auto close = text.rfind('"');
    return open == std::string::npos || close <= open ? text
                                                      : text.substr(open + 1, close - open - 1);
}

struct WindowKind {
    const char* name;
    const char* title;
    std::function<std::unique_ptr<QWidget>(testing::GuiEnvironment&)> make;
};

std::vector<WindowKind> kinds() {
    return {
        {"main window", "Tavrel",
         [](testing::GuiEnvironment& env) { return std::make_unique<TForm1>(env.env); }},
        {"preferences", "  ",
         [](testing::GuiEnvironment& env) {
             env.store.activationBookkeeping();
             return std::make_unique<TPrefs>(env.store, env.guard, nullptr);
         }},
        {"Basics", "  ",
         [](testing::GuiEnvironment& env) {
             return std::make_unique<TBasics>(env.guard, nullptr);
         }},
        {"About", "About",
         [](testing::GuiEnvironment& env) { return std::make_unique<TAbout>(env.guard, nullptr); }},
        {"error report", "Tavrel",
         [](testing::GuiEnvironment&) -> std::unique_ptr<QWidget> {
             return makeErrorReport(QStringLiteral("Tavrel"), QStringLiteral("File access denied."),
                                    nullptr);
         }},
        {"launch error", "Error",
         [](testing::GuiEnvironment&) {
             return std::make_unique<LaunchErrorDialog>(
                 QStringLiteral("Could not show about box.\r\nCannot make a visible window modal"),
                 nullptr);
         }},
    };
}

// How long a window manager may take to frame, place and activate a window: far more
// than it ever takes, even with every processor busy; only a window that never settles
// reaches it.
constexpr int kSettleBound = 60000;

// Shows a window and waits until the window manager has framed and activated it; true
// when its frame then stands centred on the screen (within a pixel, for odd sizes).
::testing::AssertionResult showsCentred(QWidget& window) {
    window.show();
    if (!QTest::qWaitForWindowExposed(&window, kSettleBound)) {
        return ::testing::AssertionFailure() << "never exposed";
    }
    const QPoint centre = window.screen()->geometry().center();
    const auto centred = [&] {
        const QRect frame = window.frameGeometry();
        return frame.size() != window.size() && std::abs(frame.center().x() - centre.x()) <= 1 &&
               std::abs(frame.center().y() - centre.y()) <= 1;
    };
    // Settled: the placement has let go of the window (it does once the window is active
    // with its known frame centred) and the frame stands centred. The placement checks
    // every move until then, so a window manager's late steps cannot leave it elsewhere.
    const auto placing = [&] {
        return window.findChild<QObject*>(QStringLiteral("FrameCentring"),
                                          Qt::FindDirectChildrenOnly) != nullptr;
    };
    const bool settled = QTest::qWaitFor(
        [&] { return !placing() && window.isActiveWindow() && centred(); }, kSettleBound);
    const QRect frame = window.frameGeometry();
    if (!settled) {
        return ::testing::AssertionFailure()
               << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
               << frame.height() << " off the centre by " << frame.center().x() - centre.x() << ","
               << frame.center().y() - centre.y()
               << (window.isActiveWindow() ? "" : ", not active");
    }
    // A move the window manager sent meanwhile is handled now: the frame stays put.
    QCoreApplication::processEvents();
    if (!centred()) {
        return ::testing::AssertionFailure() << "moved off the centre after settling";
    }
    return ::testing::AssertionSuccess();
}

TEST(WindowManagerTest, TitlesAreTheCaptionsAndFramesAreCentred) {
    for (const WindowKind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        testing::GuiEnvironment env;
        std::unique_ptr<QWidget> window = kind.make(env);
        EXPECT_TRUE(showsCentred(*window));
        EXPECT_EQ(shownTitle(*window), kind.title);
        window->close();
    }
}

// Busy loops on every processor for as long as the object lives: the window manager then
// frames, places and activates windows late and in any order.
class ProcessorLoad {
public:
    ProcessorLoad() {
        const long processors = sysconf(_SC_NPROCESSORS_ONLN);
        for (long i = 0; i < std::max(processors, 1L); ++i) {
            m_loops.push_back(start({"sh", "-c", "while :; do :; done"}, false));
        }
    }
    ~ProcessorLoad() {
        for (Child& loop : m_loops) {
            stop(loop);
        }
    }
    ProcessorLoad(const ProcessorLoad&) = delete;
    ProcessorLoad& operator=(const ProcessorLoad&) = delete;

private:
    std::vector<Child> m_loops;
};

TEST(WindowManagerTest, EveryStartIsCentredWithEveryProcessorBusy) {
    const ProcessorLoad load;
    for (const WindowKind& kind : kinds()) {
        // The main window fifty times, as the program starts; each other window ten.
        const int starts = std::string(kind.name) == "main window" ? 50 : 10;
        int centred = 0;
        for (int i = 0; i < starts; ++i) {
            SCOPED_TRACE(std::string(kind.name) + ", start " + std::to_string(i + 1));
            testing::GuiEnvironment env;
            std::unique_ptr<QWidget> window = kind.make(env);
            const ::testing::AssertionResult result = showsCentred(*window);
            EXPECT_TRUE(result);
            centred += result ? 1 : 0;
            window->close();
        }
        std::cout << kind.name << ": " << centred << " of " << starts
                  << " starts centred under load\n";
    }
}

// Whether the window manager frames a window shown now. One shown while it still starts
// may be left unmapped for good (a window the manager was asked to map before its start-up
// was over), so a window of no interest is shown again after each second it stays
// unframed, until one is framed; only a manager that never frames one fails.
bool windowManagerFrames() {
    QWidget probe;
    probe.resize(120, 80);
    for (int attempt = 0; attempt < 120; ++attempt) {
        probe.show();
        const bool framed = QTest::qWaitFor(
            [&] { return probe.isVisible() && probe.frameGeometry().size() != probe.size(); },
            1000);
        if (framed) {
            return true;
        }
        probe.hide();
        QCoreApplication::processEvents();
    }
    return false;
}

}  // namespace
}  // namespace tavrel

// Starts the X server and the window manager, runs the tests inside the program's own
// application object, and stops both again.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    int ready[2];
    if (pipe(ready) != 0) {
        return 2;
    }
    // Xvfb writes the display number it took to the descriptor once it accepts clients.
    const pid_t server = fork();
    if (server == 0) {
        close(ready[0]);
        const std::string fd = std::to_string(ready[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
               "-nolisten", "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ready[1]);
    tavrel::Child xvfb{server, ready[0]};
    const auto display = tavrel::readLine(xvfb);
    if (!display || display->empty()) {
        std::fprintf(stderr, "Xvfb did not start (packages xvfb, openbox, x11-utils)\n");
        tavrel::stop(xvfb);
        return 2;
    }
    setenv("DISPLAY", (":" + *display).c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);

    // The window manager is up once it has announced what it supports on the root window;
    // xprop prints the root window's properties each time one changes (line by line, not
    // into a pipe buffer).
    tavrel::Child watch = tavrel::start({"stdbuf", "-oL", "xprop", "-root", "-spy"}, true);
    tavrel::Child openbox = tavrel::start({"openbox", "--sm-disable"}, false);
    bool managed = false;
    while (const auto line = tavrel::readLine(watch)) {
        if (line->rfind("_NET_SUPPORTED", 0) == 0) {
            managed = true;
            break;
        }
    }
    tavrel::stop(watch);
    int result = 2;
    if (managed) {
        tavrel::TavrelApplication app(argc, argv);
        app.setQuitOnLastWindowClosed(false);
        if (tavrel::windowManagerFrames()) {
            result = RUN_ALL_TESTS();
        } else {
            std::fprintf(stderr, "openbox frames no window\n");
        }
    } else {
        std::fprintf(stderr, "openbox did not start\n");
    }
    tavrel::stop(openbox);
    tavrel::stop(xvfb);
    return result;
}
