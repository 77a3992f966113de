// The window when no thread can be made for a check: the general error report with the
// reason, the window goes on, and the next check works.

#include <atomic>
#include <system_error>

#include <QTest>

#include <gtest/gtest.h>

#include "app/location_row.h"
#include "app/main_window.h"
#include "tests/app/gui_fixture.h"
#include "tests/fixtures/failing_thread_starter.h"
#include "tests/fixtures/temp_locations.h"
#include "widgets/label3d.h"
#include "widgets/transparent_button.h"

namespace tavrel {
namespace {

using testing::utcTime;

TEST(CheckFailureTest, AThreadThatCannotBeMadeIsReportedAndTheNextCheckWorks) {
    testing::GuiEnvironment m;
    // The starter fails while this flag is true, so clearing it later mends the same pool in
    // place. Being declared before the pool, it also outlives it.
    std::atomic<bool> failing{true};
    ProbePool pool(kProbesPerCheckAll, testing::failingThreadStarter(failing));
    // Everything comes from the fixture except the pool, so the window runs its checks through the
    // starter that can fail.
    Environment env{m.store, m.fileSystem, m.clock, m.locale, m.presenter, m.guard, pool};
    TForm1 window(env);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    testing::TempLocations locations(m.dir);
    locations.copy(1, "current.dbf", 4321, utcTime(2024, 3, 9, 13));
    m.registry.putString("UNC1", locations.path(1));
    m.registry.putString("FileName", "/current.dbf");
    window.InitVariables();
    auto* row = window.row(1)->hitArea();
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(300, 16));
    ASSERT_EQ(m.presenter.reports.size(), 1u);
    EXPECT_TRUE(m.presenter.reports[0].contains(QStringLiteral("Cannot start a thread")))
        << m.presenter.reports[0].toStdString();
    EXPECT_TRUE(window.isVisible());
    // The second click goes to the same row, window and pool, so anything the failed check left
    // half done would show here as a second report or a missing date.
    failing = false;
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(300, 16));
    EXPECT_EQ(m.presenter.reports.size(), 1u);
    EXPECT_EQ(window.row(1)->dateCell(1)->text(), QStringLiteral("3/9/2024 1:00:00 PM"));
    // The fixture's destructor waits for its own pool only, so this one has to be waited for here.
    EXPECT_TRUE(pool.waitUntilQuiet(std::chrono::seconds(30)));
}

}  // namespace
}  // namespace tavrel
