// The window where the prober can keep no no-pile-up locks (their place was taken over):
// a check says why in the general error report and checks nothing; the window goes on.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <QTest>

#include <gtest/gtest.h>

#include "app/location_row.h"
#include "app/main_window.h"
#include "prober/prober_file_system.h"
#include "tests/app/gui_fixture.h"
#include "tests/fixtures/temp_locations.h"
#include "widgets/label3d.h"
#include "widgets/transparent_button.h"

namespace tavrel {
namespace {

namespace fs = std::filesystem;
using testing::utcTime;

// Sets an environment variable for as long as it lives; the prober started meanwhile
// inherits it.
class EnvironmentEntry final {
public:
    EnvironmentEntry(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        ::setenv(name, value.c_str(), 1);
    }
    ~EnvironmentEntry() {
        if (m_old) {
            ::setenv(m_name, m_old->c_str(), 1);
        } else {
            ::unsetenv(m_name);
        }
    }
    EnvironmentEntry(const EnvironmentEntry&) = delete;
    EnvironmentEntry& operator=(const EnvironmentEntry&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(LockPlaceWindowTest, ALockPlaceOthersMayUseIsReportedAndNothingIsChecked) {
    testing::GuiEnvironment m;
    // The unit's runtime directory, open to everyone: someone else could take the locks.
    const fs::path open = m.dir.path() / "runtime";
    fs::create_directories(open);
    fs::permissions(open, fs::perms::all);
    EnvironmentEntry runtime("RUNTIME_DIRECTORY", open.string());
    prober::ProberFileSystem prober(TAVREL_PROBER_PROGRAM, OpenMode::ReadWrite);
    Environment env{m.store, prober, m.clock, m.locale, m.presenter, m.guard, m.probePool};
    TForm1 window(env);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    testing::TempLocations locations(m.dir);
    locations.copy(1, "current.dbf", 4321, utcTime(2024, 3, 9, 13));
    m.registry.putString("UNC1", locations.path(1));
    m.registry.putString("FileName", "/current.dbf");
    window.InitVariables();
    QTest::mouseClick(window.row(1)->hitArea(), Qt::LeftButton, {}, QPoint(300, 16));
    ASSERT_EQ(m.presenter.reports.size(), 1u);
    const std::string report = m.presenter.reports[0].toStdString();
    EXPECT_NE(report.find(open.string()), std::string::npos) << report;
    EXPECT_NE(report.find("No location is checked"), std::string::npos) << report;
    // The row shows nothing of the copy: it was not looked at.
    EXPECT_NE(window.row(1)->dateCell(1)->text(), QStringLiteral("3/9/2024 1:00:00 PM"));
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(m.probePool.waitUntilQuiet(std::chrono::seconds(30)));
}

}  // namespace
}  // namespace tavrel
