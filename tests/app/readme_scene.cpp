#include "tests/app/readme_scene.h"

#include <chrono>
#include <string>

#include <QApplication>
#include <QTest>

#include "app/main_window.h"
#include "settings/setting_values.h"
#include "tests/app/gui_fixture.h"

namespace tavrel::testing {

namespace {

// The default locations name file servers (\\FS-NORTH\SYS\...): this file system finds
// them under a directory of its own, so the window shows the paths as a user sees them.
class ServersUnder final : public FileSystem {
public:
    ServersUnder(FileSystem& inner, std::string root) : m_inner(inner), m_root(std::move(root)) {}

    bool isDirectory(const std::string& path) override { return m_inner.isDirectory(map(path)); }
    Found findFirst(const std::string& pattern) override { return m_inner.findFirst(map(pattern)); }
    Content readContent(const std::string& path) override { return m_inner.readContent(map(path)); }

private:
    std::string map(const std::string& path) const {
        if (path.rfind("\\\\", 0) == 0) {
            return m_root + "/" + path.substr(2);
        }
        return m_root + "/nowhere";
    }

    FileSystem& m_inner;
    std::string m_root;
};

// The locations' directories as the default paths name them, with slashes.
std::string directoryOf(int slot) {
    std::string path(Setting::locationPath(slot).startupDefault);
    path = path.substr(2);
    for (char& c : path) {
        if (c == '\\') {
            c = '/';
        }
    }
    return path;
}

}  // namespace

QImage renderReadmeWindow() {
    GuiEnvironment g;
    ServersUnder servers(*g.systemFileSystem, g.dir.path().string());
    Environment env{g.store, servers, g.clock, g.locale, g.presenter, g.guard, g.probePool};

    // The clock stands at 10 March 2024: most copies are from this morning, two locations
    // hold an old one, one lacks a file, and one server is out of reach.
    const auto now = utcTime(2024, 3, 10, 12);
    const auto day = std::chrono::hours(24);
    for (int slot = 1; slot <= 10; ++slot) {
        if (slot == 6) {
            continue;
        }
        const std::string dir = directoryOf(slot);
        g.dir.makeDir(dir);
        const bool old = slot == 3 || slot == 9;
        setModified(g.dir.makeFile(dir + "/pstudent.dbf", 734003 + 4096 * slot),
                    now - (old ? 6 * day : std::chrono::hours(3) + std::chrono::minutes(7 * slot)));
        if (slot != 5) {
            setModified(g.dir.makeFile(dir + "/student.dbf", 2150400), now - std::chrono::hours(9));
        }
        setModified(g.dir.makeFile(dir + "/cstatus.dbf", 12288 + 512 * slot),
                    now - std::chrono::hours(20) - std::chrono::minutes(slot));
    }

    QImage picture;
    {
        TForm1 window(env);
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window)) {
            return {};
        }
        window.CheckAllBtnClick();
        QApplication::processEvents();
        picture = window.grab().toImage();
    }
    return picture;
}

}  // namespace tavrel::testing
