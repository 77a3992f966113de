// The program's command line and its check for a display: read in-process from tables, and
// the built program run as a child with its exit status and messages.

#include "app/command_line.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

#include <QProcess>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/display_probe.h"
#include "platform/system.h"
#include "settings/settings_store.h"
#include "tests/app/gui_fixture.h"
#include "tests/fixtures/temp_dir.h"

namespace tavrel {
namespace {

using ::testing::AllOf;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// --- Reading the command line ----------------------------------------------------------

CommandLine read(QStringList arguments) {
    // The first entry stands for the program's own path, as in argv, so the tables below list only
    // what the user types after it.
    arguments.prepend(QStringLiteral("/usr/bin/tavrel"));
    return readCommandLine(arguments);
}

// Both spellings have to end the program with status 0 and put the text in output, leaving error
// empty. The text also has to name the system registry file, which is computed here rather than
// written out, so the test follows the configured path.
TEST(CommandLineTest, HelpNamesTheProgramAndItsOwnOptionsOnly) {
    for (const QString& option : {QStringLiteral("--help"), QStringLiteral("-h")}) {
        const CommandLine line = read({option});
        ASSERT_EQ(line.exitStatus, 0) << option.toStdString();
        EXPECT_TRUE(line.error.isEmpty());
        const std::string help = line.output.toStdString();
        EXPECT_THAT(help, StartsWith("Usage: tavrel [options]\n"));
        EXPECT_THAT(help, AllOf(HasSubstr("--version"), HasSubstr("--settings <file>"),
                                HasSubstr(systemRegistryFile().string())));
        // Qt's options are let through but not offered as Tavrel's own.
        EXPECT_THAT(help, AllOf(Not(HasSubstr("--qwindowgeometry")), Not(HasSubstr("--sync")),
                                Not(HasSubstr("<executable_name>"))));
    }
}

TEST(CommandLineTest, VersionIsTheProjectVersion) {
    // Lower-case -v is accepted beside -V, so neither letter is free for another option.
    for (const QString& option :
         {QStringLiteral("--version"), QStringLiteral("-V"), QStringLiteral("-v")}) {
        const CommandLine line = read({option});
        ASSERT_EQ(line.exitStatus, 0) << option.toStdString();
        // TAVREL_VERSION is a string literal macro, joined with its neighbours at compile time, so
        // the test needs no change when the version does.
        EXPECT_EQ(line.output, QStringLiteral("Tavrel " TAVREL_VERSION "\n"));
        EXPECT_TRUE(line.error.isEmpty());
    }
}

// A usage error leaves output empty and puts two lines in error: the problem, prefixed with the
// program's name, and the hint. The table holds only the first line, and the comparison appends
// the second.
TEST(CommandLineTest, UsageErrorsEndWithStatusTwoAndAHint) {
    struct Case {
        QStringList arguments;
        std::string problem;
    };
    // The two --settings rows differ on purpose: without a value the option is incomplete, while
    // "--settings=" gives an empty value, which gets a message of its own. A flag such as --help
    // refuses a value.
    const std::vector<Case> cases = {
        {{QStringLiteral("--no-such")}, "tavrel: Unknown option 'no-such'.\n"},
        {{QStringLiteral("-x")}, "tavrel: Unknown option 'x'.\n"},
        {{QStringLiteral("locations.txt")}, "tavrel: Unexpected argument 'locations.txt'.\n"},
        {{QStringLiteral("--settings")}, "tavrel: Missing value after '--settings'.\n"},
        {{QStringLiteral("--settings=")}, "tavrel: --settings needs the name of a file.\n"},
        {{QStringLiteral("--help=yes")}, "tavrel: Unexpected value after '--help'.\n"},
    };
    for (const Case& c : cases) {
        const CommandLine line = read(c.arguments);
        ASSERT_EQ(line.exitStatus, kExitUsage) << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(line.error.toStdString(),
                  c.problem + "Try 'tavrel --help' for more information.\n");
        EXPECT_TRUE(line.output.isEmpty());
    }
}

TEST(CommandLineTest, AStartTakesTheStoreFileAndLetsQtOptionsThrough) {
    struct Case {
        QStringList arguments;
        QString settingsFile;
        QString platform;
        QString display;
    };
    // Qt's options come with one dash or two, and with their value joined by "=" or as the next
    // argument. That next argument must be consumed too: if 100x100+0+0 or a.qss were left over,
    // it would be refused as an unexpected argument, as locations.txt is above. Only the platform
    // and the display are kept from them, for the display check.
    const std::vector<Case> cases = {
        {{}, {}, {}, {}},
        {{QStringLiteral("--settings"), QStringLiteral("/srv/t/s.db")},
         QStringLiteral("/srv/t/s.db"),
         {},
         {}},
        {{QStringLiteral("--settings=relative name.db")},
         QStringLiteral("relative name.db"),
         {},
         {}},
        {{QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("-reverse"),
          QStringLiteral("-style=fusion"), QStringLiteral("--display"), QStringLiteral(":3"),
          QStringLiteral("-qwindowgeometry"), QStringLiteral("100x100+0+0")},
         {},
         QStringLiteral("offscreen"),
         QStringLiteral(":3")},
        {{QStringLiteral("-stylesheet"), QStringLiteral("a.qss"), QStringLiteral("--settings"),
          QStringLiteral("a.db")},
         QStringLiteral("a.db"),
         {},
         {}},
    };
    for (const Case& c : cases) {
        const CommandLine line = read(c.arguments);
        const std::string label = c.arguments.join(u' ').toStdString();
        // A start carries no exit status. The error text is printed on failure, so a wrongly
        // refused option explains itself.
        EXPECT_FALSE(line.exitStatus) << label << ": " << line.error.toStdString();
        EXPECT_EQ(line.settingsFile, c.settingsFile) << label;
        EXPECT_EQ(line.platform, c.platform) << label;
        EXPECT_EQ(line.display, c.display) << label;
    }
}

// --- The display check -----------------------------------------------------------------

class FakeConnector final : public DisplayConnector {
public:
    // Asking for the plugin is not logged, so tried lists connection attempts only.
    bool waylandPluginInstalled() override { return plugin; }
    // The attempt is logged before it is answered, so a refused display shows up in tried as well.
    bool connectsToX(const std::string& display) override {
        tried.push_back("x " + display);
        return xAnswers;
    }
    bool connectsToWayland(const std::string& socketPath) override {
        tried.push_back("wayland " + socketPath);
        return waylandAnswers;
    }

    // Everything answers unless a case says otherwise.
    bool plugin = true;
    bool xAnswers = true;
    bool waylandAnswers = true;
    std::vector<std::string> tried;
};

// Each case checks two results of displayProblem: which connections it attempted, in order, and
// the message it returned, which is empty when a window can open. For example, "wayland-egl;xcb"
// with neither server answering tries the Wayland socket, then :0, and joins both reasons with ";
// and".
TEST(DisplayProbeTest, TriesThePlatformsInQtsOrderAndExplainsWhyNoneStarts) {
    // What the connector finds: the Wayland plugin, an X server, a compositor.
    struct Finds {
        bool plugin = true;
        bool x = true;
        bool wayland = true;
    };
    const Finds all;
    // The values are positional: plugin, X server, compositor. noX is therefore a compositor with
    // its plugin but no X server.
    const Finds noX{true, false, true};
    const Finds noCompositor{true, true, false};
    const Finds neither{true, false, false};
    const Finds noPlugin{false, true, true};
    struct Case {
        const char* what;
        DisplaySetting setting;
        Finds finds;
        std::vector<std::string> tried;
        std::vector<std::string> problem;  // parts of the message; none when a window opens
    };
    // Sets DISPLAY alone, so all Wayland fields keep their defaults.
    const auto x11 = [](std::string display) {
        DisplaySetting s;
        s.display = std::move(display);
        return s;
    };
    // The runtime directory is fixed, so a bare name such as wayland-1 has to be looked up as
    // /run/user/1000/wayland-1. An X display is added only where a case needs something to fall
    // back on.
    const auto wayland = [](std::string name, std::string display = {}) {
        DisplaySetting s;
        s.waylandDisplay = std::move(name);
        s.runtimeDir = "/run/user/1000";
        s.display = std::move(display);
        return s;
    };
    // Takes the setting by value and returns the changed copy, so a case can be written as a base
    // plus its one difference.
    const auto with = [](DisplaySetting s, auto change) {
        change(s);
        return s;
    };
    // Spelled as FakeConnector logs it: the kind of display, a space, then the full socket path.
    const std::string socket1 = "wayland /run/user/1000/wayland-1";
    // clang-format off
    const std::vector<Case> cases = {
        {"an X display", x11(":0"), all, {"x :0"}, {}},
        {"nothing at all", x11(""), all, {}, {"DISPLAY is not set", "xvfb-run"}},
        {"an X server that refuses", x11(":5"), noX, {"x :5"},
         {"the X display \":5\" does not accept a connection", "XAUTHORITY"}},
        {"-display before DISPLAY",
         with(x11(":0"), [](DisplaySetting& s) { s.displayOption = "host:9"; }), all,
         {"x host:9"}, {}},
        {"a Wayland compositor", wayland("wayland-1", ":0"), all, {socket1}, {}},
        {"X11 when the compositor does not answer", wayland("wayland-1", ":0"), noCompositor,
         {socket1, "x :0"}, {}},
        {"X11 when the Wayland plugin is missing", wayland("wayland-1", ":0"), noPlugin,
         {"x :0"}, {}},
        {"Wayland only, without its plugin", wayland("wayland-1"), noPlugin, {},
         {"install the package qt6-wayland", "; and DISPLAY is not set ("}},
        {"a Wayland desktop that names no display",
         with(wayland(""), [](DisplaySetting& s) { s.sessionType = "wayland"; }), all,
         {"wayland /run/user/1000/wayland-0"}, {}},
        {"a compositor named by its path",
         with(wayland("/tmp/w.sock"), [](DisplaySetting& s) { s.runtimeDir.clear(); }), all,
         {"wayland /tmp/w.sock"}, {}},
        {"a connection handed over",
         with(wayland("wayland-1"), [](DisplaySetting& s) { s.waylandSocket = "3"; }),
         noCompositor, {}, {}},
        {"no runtime directory",
         with(wayland("wayland-1"), [](DisplaySetting& s) { s.runtimeDir.clear(); }), all, {},
         {"XDG_RUNTIME_DIR is not set"}},
        {"X11 asked for on a Wayland desktop",
         with(wayland("wayland-1"), [](DisplaySetting& s) { s.qpaPlatform = "xcb"; }), all, {},
         {"DISPLAY is not set, but WAYLAND_DISPLAY is", "QT_QPA_PLATFORM=wayland"}},
        {"X11 asked for on a Wayland desktop, no Wayland plugin",
         with(wayland("wayland-1"), [](DisplaySetting& s) { s.qpaPlatform = "xcb"; }), noPlugin,
         {}, {"QT_QPA_PLATFORM=wayland", "after installing qt6-wayland"}},
        {"Wayland asked for, compositor gone",
         with(wayland("wayland-1", ":0"), [](DisplaySetting& s) { s.qpaPlatform = "wayland"; }),
         noCompositor, {socket1},
         {"the Wayland display \"wayland-1\" does not accept a connection"}},
        {"a list of platforms",
         with(wayland("wayland-1", ":0"),
              [](DisplaySetting& s) { s.qpaPlatform = "wayland-egl;xcb"; }),
         neither, {socket1, "x :0"},
         {"\"wayland-1\" does not accept", "; and the X display \":0\""}},
        {"plugin arguments",
         with(x11(":0"), [](DisplaySetting& s) { s.qpaPlatform = "xcb:nograb"; }), all,
         {"x :0"}, {}},
        {"offscreen needs no display",
         with(x11(""), [](DisplaySetting& s) { s.qpaPlatform = "offscreen"; }), all, {}, {}},
        {"-platform before QT_QPA_PLATFORM",
         with(x11(":0"), [](DisplaySetting& s) {
             // Both are set so that the option has to win. Had xcb been followed, :0 would have
             // been tried and, with noX, reported; offscreen leaves both tried and the message
             // empty.
             s.qpaPlatform = "xcb";
             s.platformOption = "offscreen";
         }), noX, {}, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        // A new connector for each case, so that tried starts out empty.
        FakeConnector connector;
        connector.plugin = c.finds.plugin;
        connector.xAnswers = c.finds.x;
        connector.waylandAnswers = c.finds.wayland;
        const std::string problem = displayProblem(c.setting, connector);
        EXPECT_EQ(connector.tried, c.tried) << c.what;
        // No expected parts means that a window can open, so the message itself must be empty and
        // there is nothing further to look for.
        if (c.problem.empty()) {
            EXPECT_EQ(problem, "") << c.what;
            continue;
        }
        EXPECT_THAT(problem, StartsWith("cannot open a window: ")) << c.what;
        // The program prints this message as a single line and adds the line end itself, so the
        // message must not contain one.
        EXPECT_EQ(problem.find('\n'), std::string::npos) << c.what;
        for (const std::string& part : c.problem) {
            EXPECT_THAT(problem, HasSubstr(part)) << c.what;
        }
    }
}

// A listening Unix socket, as a compositor has.
class ListeningSocket final {
public:
    // The path has to be shorter than sun_path, 108 bytes on Linux. The address is zeroed first,
    // which supplies the terminating null that the copy leaves out.
    explicit ListeningSocket(const std::filesystem::path& path) {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string name = path.string();
        std::copy(name.begin(), name.end(), address.sun_path);
        // Failure is remembered instead of asserted, because a fatal assertion cannot be used in a
        // constructor; the test asks listening() before relying on the socket. Nothing calls
        // accept: the kernel completes a connection from the backlog of 4, which is enough for a
        // probe that only connects.
        m_listening =
            ::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
            ::listen(m_fd, 4) == 0;
    }
    ~ListeningSocket() { ::close(m_fd); }
    // A copy would close the same descriptor a second time.
    ListeningSocket(const ListeningSocket&) = delete;
    ListeningSocket& operator=(const ListeningSocket&) = delete;
    bool listening() const { return m_listening; }

private:
    int m_fd = -1;
    bool m_listening = false;
};

// Runs the real connector against a socket that listens and a name in the same directory that has
// none, so a connector that merely accepted any plausible path would fail.
TEST(DisplayProbeTest, TheSystemConnectorReachesWhatIsThereOnly) {
    const auto connector = makeSystemDisplayConnector();
    testing::TempDir dir;
    const ListeningSocket compositor(dir.path() / "wayland-7");
    ASSERT_TRUE(compositor.listening());
    EXPECT_TRUE(connector->connectsToWayland((dir.path() / "wayland-7").string()));
    EXPECT_FALSE(connector->connectsToWayland((dir.path() / "wayland-8").string()));
    // No X server listens on so high a display number.
    EXPECT_FALSE(connector->connectsToX(":4711"));
    // scripts/deps installs qt6-wayland.
    EXPECT_TRUE(connector->waylandPluginInstalled());
}

// --- The built program -------------------------------------------------------------------

struct ProgramRun {
    // Stays -1 when the program hangs or crashes, which no expected status matches.
    int exitStatus = -1;
    std::string output;
    std::string error;
};

// The environment without any display, as on a server or over a plain ssh login.
QProcessEnvironment withoutDisplay() {
    // Starts from the full environment, since the child still needs things such as its search
    // paths, and takes out what could lead Qt to a display or choose a platform for it.
    // XDG_SESSION_TYPE is among them because it alone can make Wayland the first choice, as the
    // table above shows.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"}) {
        env.remove(QString::fromLatin1(name));
    }
    return env;
}

// Runs the built program to its end and collects its status and both streams. A failure is added
// without a fatal assertion, which would need a void function; the caller then gets a run with
// status -1 and empty text.
ProgramRun runProgram(const QStringList& arguments, const QProcessEnvironment& env) {
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(TAVREL_EXECUTABLE), arguments);
    ProgramRun run;
    // This is also false when the executable could not be started, so that case ends in the same
    // failure.
    if (!program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished();
        ADD_FAILURE() << "tavrel did not end";
        return run;
    }
    // exitCode means nothing after a crash. An abort inside Qt is thus told apart from an orderly
    // exit with an error status.
    run.exitStatus = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    run.output = program.readAllStandardOutput().toStdString();
    run.error = program.readAllStandardError().toStdString();
    return run;
}

// These answers must come before anything needs a display; otherwise a missing one would replace
// them with the display message and another status.
TEST(ProgramTest, AnswersItsCommandLineWithoutADisplay) {
    const QProcessEnvironment env = withoutDisplay();

    const ProgramRun help = runProgram({QStringLiteral("--help")}, env);
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_THAT(help.output, StartsWith("Usage: tavrel [options]\n"));
    EXPECT_EQ(help.error, "");

    const ProgramRun version = runProgram({QStringLiteral("--version")}, env);
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.output, "Tavrel " TAVREL_VERSION "\n");
    EXPECT_EQ(version.error, "");

    // Only the unknown option is reported; the stray "red" behind it adds no second message.
    const ProgramRun unknown = runProgram({QStringLiteral("--colour"), QStringLiteral("red")}, env);
    EXPECT_EQ(unknown.exitStatus, kExitUsage);
    EXPECT_EQ(unknown.output, "");
    EXPECT_EQ(unknown.error,
              "tavrel: Unknown option 'colour'.\nTry 'tavrel --help' for more information.\n");
}

// Covers the path from the environment through the display check to standard error. Left to
// itself, Qt aborts when no platform plugin can start, which would give status -1 here instead of
// kExitNoDisplay.
TEST(ProgramTest, WithoutADisplaySaysWhatToDoInOneLineInsteadOfAborting) {
    testing::TempDir dir;
    struct Case {
        const char* what;
        // Variables added to the environment without a display, so each case has exactly the
        // display settings it lists.
        std::vector<std::pair<const char*, std::string>> set;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"no display at all", {}, "DISPLAY is not set (start Tavrel on a graphical desktop"},
        {"an X display nobody serves", {{"DISPLAY", ":4711"}}, "the X display \":4711\""},
        {"a Wayland compositor that is gone",
         {{"QT_QPA_PLATFORM", "wayland"},
          {"XDG_RUNTIME_DIR", dir.str()},
          {"WAYLAND_DISPLAY", "wayland-gone"}},
         "the Wayland display \"wayland-gone\""},
    };
    for (const Case& c : cases) {
        QProcessEnvironment env = withoutDisplay();
        for (const auto& [name, value] : c.set) {
            env.insert(QString::fromLatin1(name), QString::fromStdString(value));
        }
        const ProgramRun run = runProgram(
            {QStringLiteral("--settings"), QString::fromStdString((dir.path() / "s.db").string())},
            env);
        EXPECT_EQ(run.exitStatus, kExitNoDisplay) << c.what << ": " << run.error;
        EXPECT_THAT(run.error, StartsWith("tavrel: cannot open a window: ")) << c.what;
        EXPECT_THAT(run.error, HasSubstr(c.says)) << c.what;
        EXPECT_THAT(run.error, EndsWith("\n")) << c.what;
        // Together with the check of the ending, this makes the message the only line, with no
        // warnings from Qt around it.
        EXPECT_EQ(std::count(run.error.begin(), run.error.end(), '\n'), 1) << c.what;
        EXPECT_EQ(run.output, "") << c.what;
        // Nothing was started, so nothing was stored.
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "s.db")) << c.what;
    }
}

// A virtual X server of the test's own, with no client yet: it resets itself whenever its
// last client leaves, as a server started by xvfb-run does.
class XServer final {
public:
    // With -displayfd the server picks a free display number itself and writes it to the given
    // descriptor, here 1, its standard output. Tests running side by side therefore do not collide
    // on a number.
    XServer() {
        m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                                QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                                QStringLiteral("-screen"), QStringLiteral("0"),
                                                QStringLiteral("640x480x24")});
        // The server names its display on standard output once it takes connections.
        QByteArray number;
        // The number may arrive in pieces, so reading goes on up to the line end. A server that is
        // not installed or dies ends the loop through the failed wait, and the display stays empty
        // for the test to notice.
        while (!number.endsWith('\n') && m_server.waitForReadyRead(30000)) {
            number += m_server.readAllStandardOutput();
        }
        if (number.endsWith('\n')) {
            // For example, "99\n" becomes ":99".
            m_display = ":" + number.trimmed().toStdString();
        }
    }
    // Asks the server to end instead of killing it, so it can remove its lock file and socket, and
    // waits so that QProcess is not destroyed while its child still runs.
    ~XServer() {
        m_server.terminate();
        m_server.waitForFinished();
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // Empty when the server did not start.
    const std::string& display() const { return m_display; }

private:
    QProcess m_server;
    std::string m_display;
};

// Whether the server has not reset since a client left a mark: an atom it interned.
bool hasMark(const std::string& display, bool leaveIt) {
    // xcb_connect returns an object even when it fails, so it can be used and disconnected either
    // way; a failed connection shows as a null reply below.
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    const char name[] = "TAVREL_TEST_MARK";
    // The second argument is only_if_exists. Leaving the mark passes 0, which creates the atom if
    // needed; looking for it passes 1, which yields XCB_ATOM_NONE when it is not there. The length
    // leaves out the terminating null, as the protocol wants 16 characters here.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, leaveIt ? 0 : 1, sizeof name - 1, name), nullptr);
    const bool marked = reply && reply->atom != XCB_ATOM_NONE;
    // The reply is allocated by xcb and belongs to the caller; freeing a null one does nothing.
    std::free(reply);
    // Leaving is part of the test: if this was the last client, the server resets now and forgets
    // its atoms.
    xcb_disconnect(connection);
    return marked;
}

// Atoms last until the server resets, so an atom that outlives its client proves that someone else
// was still connected. The connector is that other client: it must keep its connection open after
// connectsToX has returned, for as long as it exists itself.
TEST(DisplayProbeTest, TheSystemConnectorStaysConnectedSoTheXServerDoesNotReset) {
    const XServer server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    const auto connector = makeSystemDisplayConnector();
    ASSERT_TRUE(connector->connectsToX(server.display()));
    // Another client leaves: were the connector gone, the server would reset now.
    ASSERT_TRUE(hasMark(server.display(), true));
    // Looks without creating; interning the name again here would succeed even after a reset.
    EXPECT_TRUE(hasMark(server.display(), false));
}

// Starts the program on a store file of its own and waits until the start has stored its
// bookkeeping and applied the settings (which stores the column switches again).
void expectStartStoresItsBookkeeping(const QProcessEnvironment& env) {
    // Must be called as the last step of a test: its fatal assertions return from this function
    // only, not from the test.
    testing::TempDir dir;
    const std::filesystem::path file = dir.path() / "store" / "settings.db";
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(TAVREL_EXECUTABLE),
                  {QStringLiteral("--settings"), QString::fromStdString(file.string())});
    ASSERT_TRUE(program.waitForStarted());

    // A second view of the same file, read by the test while the program is writing to it.
    const auto registry = makeFileRegistry(file);
    SettingsStore store(*registry);
    // The file is looked for first, so the store is not opened before there is one. Both values
    // are needed: Launched belongs to the bookkeeping, FileNameCheckBox3 to the settings applied
    // after it.
    const auto started = [&] {
        if (!std::filesystem::exists(file)) {
            return false;
        }
        SettingsKey key = store.open();
        return key.valueExists("Launched") && key.valueExists("FileNameCheckBox3");
    };
    // Waits on either outcome, so a program that ends early fails at once rather than after 60
    // seconds. qWaitFor also processes events meanwhile, which lets QProcess notice that its child
    // has ended.
    const bool settled =
        QTest::qWaitFor([&] { return program.state() != QProcess::Running || started(); }, 60000);
    // Taken before the kill, after which the program would count as ended in any case.
    const bool running = program.state() == QProcess::Running;
    // The program would go on running with its window open. It is killed before the assertions, so
    // that a failing one does not leave it behind.
    program.kill();
    program.waitForFinished();
    ASSERT_TRUE(settled) << "tavrel neither ended nor stored its start";
    ASSERT_TRUE(running) << "tavrel ended: " << program.readAllStandardError().toStdString();
    // Asked again now that the program is gone: what it stored has to be in the file, even after a
    // kill that gave it no chance to save on the way out.
    ASSERT_TRUE(started());
    SettingsKey key = store.open();
    EXPECT_EQ(key.readInteger("Launched"), 1);
    EXPECT_EQ(key.readInteger("Build"), 1);
    EXPECT_EQ(key.readString("FileNameCheckBox3"), "true");
}

// The offscreen platform needs no display, so this checks the start and the store file apart from
// any X server.
TEST(ProgramTest, StartsOnTheStoreFileItIsGiven) {
    QProcessEnvironment env = withoutDisplay();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    expectStartStoresItsBookkeeping(env);
}

// The display check is the server's first client. If it disconnected before Qt had connected, the
// server would reset in between and could drop Qt's connection, so this runs the whole program
// through the handover that the connector test above checks in isolation.
TEST(ProgramTest, StartsOnAnXServerWithoutOtherClients) {
    const XServer server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    QProcessEnvironment env = withoutDisplay();
    env.insert(QStringLiteral("DISPLAY"), QString::fromStdString(server.display()));
    expectStartStoresItsBookkeeping(env);
}

}  // namespace
}  // namespace tavrel
