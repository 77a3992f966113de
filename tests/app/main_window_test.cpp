#include "app/main_window.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <set>
#include <string>

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/application.h"
#include "app/error_report.h"
#include "app/location_row.h"
#include "app/main_window_layout.h"
#include "check/date_text.h"
#include "colors/stored_color.h"
#include "settings/color_names.h"
#include "tests/app/gui_fixture.h"
#include "tests/fixtures/temp_locations.h"
#include "widgets/band_container.h"
#include "widgets/busy_animation.h"
#include "widgets/glyph_check_box.h"
#include "widgets/label3d.h"
#include "widgets/transparent_button.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/win32/win32_text.h"
#else
#include "platform/posix/posix_locale_format.h"
#endif

namespace tavrel {
namespace {

using testing::utcTime;

constexpr ColorValue kOlive = 0x00008080;
constexpr ColorValue kBlue = 0x00FF0000;
constexpr ColorValue kRed = 0x000000FF;
constexpr ColorValue kSilver = 0x00C0C0C0;

class MainWindowTest : public ::testing::Test {
protected:
    void start() {
        m_window.show();
        m_window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
        ASSERT_TRUE(m_window.hasActivated());
    }

    std::string stored(const std::string& name) { return m_env.store.open().readString(name); }
    std::int32_t storedInt(const std::string& name) { return m_env.store.open().readInteger(name); }

    // Points every location at a directory of its own holding a current and an old copy
    // of file 1 and file 2 and no file 3, then applies the settings again.
    void useTempLocations() {
        testing::TempLocations locations(m_env.dir);
        for (int slot = 1; slot <= kLocationSlotCount; ++slot) {
            locations.copy(slot, "current.dbf", 4321, utcTime(2024, 3, 9, 13));
            locations.copy(slot, "old.dbf", 1500000, utcTime(2024, 3, 1, 13));
            m_env.registry.putString("UNC" + std::to_string(slot), locations.path(slot));
        }
        m_env.registry.putString("FileName", "/current.dbf");
        m_env.registry.putString("FileName2", "/old.dbf");
        m_env.registry.putString("FileName3", "/missing.dbf");
        m_window.InitVariables();
    }

    QString date(int slot, int f) { return m_window.row(slot)->dateCell(f)->text(); }
    QString size(int slot, int f) { return m_window.row(slot)->sizeCell(f)->text(); }

    void clickRow(int slot) {
        QTest::mouseClick(m_window.row(slot)->hitArea(), Qt::LeftButton, {}, QPoint(300, 16));
    }

    testing::GuiEnvironment m_env;
    TForm1 m_window{m_env.env};
};

TEST_F(MainWindowTest, AsBuilt) {
    EXPECT_EQ(m_window.windowTitle(), QStringLiteral("Tavrel"));
    EXPECT_EQ(m_window.size(), QSize(592, 407));
    EXPECT_EQ(m_window.heading(1)->text(), QStringLiteral("Location / UNC Path"));
    EXPECT_EQ(m_window.heading(3)->text(), QStringLiteral("FileName"));
    EXPECT_EQ(m_window.row(10)->serverCaption()->text(), QStringLiteral("C Drive"));
    EXPECT_EQ(m_window.row(1)->dateCell(1)->text(), QStringLiteral("???"));
    EXPECT_FALSE(m_window.busyAnimation()->isVisible());
    for (int band = 0; band < kLocationSlotCount; ++band) {
        EXPECT_EQ(m_window.rowsContainer()->bandGeometry(band).top(), 34 * band);
    }
    EXPECT_EQ(m_window.rowsContainer()->bandWidget(0), m_window.row(10));
    EXPECT_EQ(m_window.rowsContainer()->bandWidget(9), m_window.row(7));
    EXPECT_EQ(m_env.registry.openings(), 0);
}

// The headings as built, sized to their texts in the faces that stand in for the layout's.
TEST_F(MainWindowTest, HeadingsHaveTheirMeasures) {
    const struct {
        int heading;
        QRect geometry;
    } cases[] = {
        {1, QRect(11, 5, 139, 16)},  // one pixel narrower than measured: FreeSans is no bitmap cut
        {2, QRect(188, 5, 13, 16)}, {3, QRect(236, 5, 50, 14)},
        {4, QRect(357, 5, 50, 14)}, {5, QRect(479, 5, 50, 14)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("Label3D" + std::to_string(c.heading));
        EXPECT_EQ(m_window.heading(c.heading)->geometry(), c.geometry);
    }
}

// Row panels and hit areas as the layout has them: panels 579 wide, 9 in from the band's
// left end and 4 short of its right end; hit areas 579 x 33 at 1, 0, the top row's at 1, -2
// (its bottom line is the panel's).
TEST_F(MainWindowTest, RowPanelsAndHitAreasHaveTheirMeasures) {
    struct Case {
        int slot;
        int band;
        QRect panel;    // in the rows container
        QRect hitArea;  // in the row panel
    };
    const Case cases[] = {
        {10, 0, QRect(9, 0, 579, 32), QRect(1, -2, 579, 33)},
        {9, 1, QRect(9, 34, 579, 32), QRect(1, 0, 579, 33)},
        {7, 9, QRect(9, 306, 579, 32), QRect(1, 0, 579, 33)},
        {1, 8, QRect(9, 272, 579, 32), QRect(1, 0, 579, 33)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("slot " + std::to_string(c.slot));
        LocationRow* row = m_window.row(c.slot);
        const QWidget* panel = row->findChild<QWidget*>(QStringLiteral("RowPanel%1").arg(c.slot));
        ASSERT_NE(panel, nullptr);
        const QRect inContainer(panel->mapTo(m_window.rowsContainer(), QPoint(0, 0)),
                                panel->size());
        EXPECT_EQ(inContainer, c.panel);
        EXPECT_EQ(m_window.rowsContainer()->bandGeometry(c.band).top(), c.panel.top());
        EXPECT_EQ(row->hitArea()->geometry(), c.hitArea);
    }
}

TEST_F(MainWindowTest, FirstStartOnACleanStore) {
    start();
    EXPECT_EQ(storedInt("Build"), 1);
    EXPECT_EQ(storedInt("Launched"), 1);
    EXPECT_EQ(storedInt("WindowSize"), 342);
    EXPECT_EQ(m_window.height(), 342 + 67);
    for (int band = 0; band < kLocationSlotCount; ++band) {
        EXPECT_TRUE(m_window.rowsContainer()->isBandVisible(band));
    }
    for (int f = 1; f <= 3; ++f) {
        EXPECT_EQ(m_window.checkSettings().columnState(f), ColumnState::searching(f));
        EXPECT_EQ(m_window.columnBox(f)->state(), GlyphCheckBox::State::Checked);
        EXPECT_EQ(stored(std::string(Setting::columnSwitch(f).name)), "true");
    }
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(m_window.heading(i)->style(), Label3D::Style::Raised);
        EXPECT_EQ(storedColor(m_window.heading(i)->textColor()), kSilver);
    }
    EXPECT_EQ(m_window.heading(3)->text(), QStringLiteral("\\pstudent.dbf"));
    const std::string path1 = stored("UNC1");
    EXPECT_EQ(m_window.row(1)->pathCaption()->text().toStdString(), path1);
    EXPECT_EQ(m_window.row(1)->serverCaption()->text().toStdString(), StripServer(path1));
    EXPECT_EQ(storedColor(m_window.row(1)->pathCaption()->textColor()), kBlue);
    EXPECT_EQ(m_window.cellColors().old, kOlive);
    EXPECT_EQ(m_window.checkSettings().daysTooOld, 2);
    EXPECT_EQ(m_window.focusWidget(), m_window.columnBox(1));
    EXPECT_TRUE(m_env.presenter.reports.empty());
}

TEST_F(MainWindowTest, ActivationRunsOncePerRun) {
    start();
    m_window.InitVariables();  // as after the preferences dialog
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    m_window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
    EXPECT_EQ(storedInt("Launched"), 1);
}

TEST_F(MainWindowTest, LaterStartCountsUp) {
    m_env.store.activationBookkeeping();
    start();
    EXPECT_EQ(storedInt("Launched"), 2);
}

TEST_F(MainWindowTest, FileNameDeletedWhileLaunchedRemains) {
    m_env.store.activationBookkeeping();
    m_env.registry.remove("FileName");
    m_env.registry.remove("WindowSize");
    m_env.registry.clearWriteLog();
    start();
    // The fallback defaults are written and nothing is read back.
    EXPECT_EQ(stored("FileName"), "\\pstudent.dbf");
    EXPECT_FALSE(m_env.registry.get("WindowSize").has_value());
    EXPECT_EQ(stored("ColorHeading"), "clRed");
    EXPECT_EQ(m_window.row(10)->serverCaption()->text(), QStringLiteral("C Drive"));
    EXPECT_EQ(m_window.heading(3)->text(), QString());
    EXPECT_EQ(m_window.height(), 0 + 67);
    EXPECT_EQ(m_window.heading(1)->style(), Label3D::Style::Flat);
}

TEST_F(MainWindowTest, EightAndTenAreCrossedAndHiddenRowsCloseUp) {
    m_env.store.activationBookkeeping();
    m_env.registry.putString("UNC8Bar", "False");  // the top row, slot 10
    m_env.registry.putString("UNC3Bar", "false");  // anything but "True" hides
    m_env.registry.putNumber("WindowSize", 342 - 2 * 34);
    start();
    auto* rows = m_window.rowsContainer();
    EXPECT_FALSE(rows->isBandVisible(0));
    EXPECT_TRUE(rows->isBandVisible(2));
    EXPECT_FALSE(rows->isBandVisible(SlotTable::bandOfSlot(3)));
    EXPECT_EQ(rows->bandGeometry(1).top(), 0);  // slot 9 is now the top row
    EXPECT_EQ(rows->bandGeometry(2).top(), 34);
    EXPECT_EQ(rows->bandGeometry(7).top(), 5 * 34);
    EXPECT_EQ(rows->height(), 274);
    EXPECT_EQ(m_window.height(), 274 + 67);
}

TEST_F(MainWindowTest, SwitchTextsAreCaseSensitive) {
    m_env.store.activationBookkeeping();
    m_env.registry.putString("ColorHeading3D", "true");
    m_env.registry.putString("FileNameCheckBox1", "True");
    m_env.registry.putString("UNC1Bar", "true");
    m_env.registry.putString("ColorHeading", "CLRED");
    start();
    EXPECT_EQ(m_window.heading(1)->style(), Label3D::Style::Flat);
    EXPECT_EQ(storedColor(m_window.heading(1)->textColor()), kRed);
    EXPECT_TRUE(ColumnState::isOff(m_window.checkSettings().columnState(1)));
    EXPECT_EQ(stored("FileNameCheckBox1"), "false");
    EXPECT_FALSE(m_window.rowsContainer()->isBandVisible(SlotTable::bandOfSlot(1)));
}

TEST_F(MainWindowTest, FailingSettingEndsTheApplicationThere) {
    m_env.store.activationBookkeeping();
    m_env.registry.putString("ColorDefault", "Olive");
    m_env.registry.putString("UNC1", "\\\\fs\\sys\\public");
    m_env.registry.clearWriteLog();
    start();
    ASSERT_EQ(m_env.presenter.reports.size(), 1u);
    EXPECT_EQ(m_env.presenter.reports[0], QStringLiteral("'Olive' is not a valid integer value."));
    EXPECT_EQ(m_window.row(1)->serverCaption()->text(), QStringLiteral("FS"));  // applied before
    EXPECT_EQ(m_window.heading(3)->text(), QStringLiteral("FileName"));         // not after
    EXPECT_EQ(m_window.height(), 407);
    // Nothing but the bookkeeping was written.
    EXPECT_EQ(m_env.registry.writeLog(), (std::vector<std::string>{"Launched"}));
}

TEST_F(MainWindowTest, AStoredWindowSizeOutOfBoundsIsBroughtIntoThem) {
    // The largest heights the arithmetic of the layout could not hold, and a negative one.
    for (const std::int32_t stored : {INT32_MAX, INT32_MAX - 25, -40}) {
        SCOPED_TRACE(stored);
        m_env.store.activationBookkeeping();
        m_env.registry.putNumber("WindowSize", stored);
        m_window.InitVariables();
        EXPECT_EQ(m_window.height(), (stored < 0 ? 0 : kMaxWindowSize) + 67);
    }
}

TEST_F(MainWindowTest, AStoreThatCannotBeOpenedReportsTheFirstBookkeepingWrite) {
    m_env.registry.refuseOpen(true);
    start();
    ASSERT_EQ(m_env.presenter.reports.size(), 1u);
    EXPECT_EQ(m_env.presenter.reports[0], QStringLiteral("Failed to set data for 'Build'"));
    EXPECT_EQ(m_window.heading(3)->text(), QStringLiteral("FileName"));
    EXPECT_EQ(m_window.height(), 407);
}

TEST_F(MainWindowTest, ABusyStoreIsReadAllTheSame) {
    // Another program holds the store: it reads, but every write is refused.
    m_env.store.activationBookkeeping();
    m_env.registry.putString("UNC1", "\\\\fs\\vol\\");
    m_env.registry.putString("FileName", "\\pstudent.dbf");
    m_env.registry.putString("FileNameCheckBox2", "false");
    m_env.registry.refuseWrites(true);
    start();
    ASSERT_EQ(m_env.presenter.reports.size(), 1u);
    EXPECT_EQ(m_env.presenter.reports[0], QStringLiteral("Failed to set data for 'Launched'"));
    EXPECT_EQ(m_window.row(1)->serverCaption()->text(), QStringLiteral("FS"));
    EXPECT_EQ(m_window.heading(3)->text(), QStringLiteral("\\pstudent.dbf"));
    EXPECT_EQ(m_window.checkSettings().columnState(2), "unchecked ");
}

TEST_F(MainWindowTest, RowCheckShowsCurrentOldMissingAndUnreachable) {
    start();
    useTempLocations();
    clickRow(3);
    EXPECT_EQ(date(3, 1), QStringLiteral("3/9/2024 1:00:00 PM"));
    EXPECT_EQ(size(3, 1), QStringLiteral("4K"));
    EXPECT_EQ(storedColor(m_window.row(3)->dateCell(1)->backgroundColor()), kColorButtonFace);
    EXPECT_EQ(date(3, 2), QStringLiteral("3/1/2024 1:00:00 PM"));
    EXPECT_EQ(size(3, 2), QStringLiteral("1500K"));
    EXPECT_EQ(storedColor(m_window.row(3)->dateCell(2)->backgroundColor()), kOlive);
    EXPECT_EQ(date(3, 3), QStringLiteral("cannot access file"));
    EXPECT_EQ(storedColor(m_window.row(3)->dateCell(3)->textColor()), kRed);
    EXPECT_EQ(storedColor(m_window.row(3)->sizeCell(3)->textColor()), kBlue);
    EXPECT_EQ(m_window.row(4)->dateCell(1)->text(), QStringLiteral("???"));

    // Slot 10 keeps the window-text colour for "unreachable"; slot 9 does not.
    for (int slot : {9, 10}) {
        m_env.registry.putString("UNC" + std::to_string(slot),
                                 (m_env.dir.path() / "gone").string());
    }
    m_window.InitVariables();
    clickRow(10);
    clickRow(9);
    EXPECT_EQ(date(10, 1), QStringLiteral("unreachable"));
    EXPECT_EQ(storedColor(m_window.row(10)->dateCell(1)->textColor()), kColorWindowText);
    EXPECT_EQ(storedColor(m_window.row(9)->dateCell(1)->textColor()), kRed);
    EXPECT_TRUE(m_env.presenter.reports.empty());
}

TEST_F(MainWindowTest, ClickingTheRowPanelOutsideTheHitAreaChecksToo) {
    start();
    useTempLocations();
    QWidget* panel = m_window.row(5)->findChild<QWidget*>(QStringLiteral("RowPanel5"));
    ASSERT_NE(panel, nullptr);
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(0, 16));
    EXPECT_EQ(size(5, 1), QStringLiteral("4K"));
}

TEST_F(MainWindowTest, DoubleClickOnARowChecksItTwice) {
    start();
    useTempLocations();
    m_env.fileSystem.clear();
    // What the window system delivers for a double click: press, release, double-click
    // press, release.
    QWidget* hit = m_window.row(6)->hitArea();
    const QPoint at(300, 16);
    QTest::mousePress(hit, Qt::LeftButton, {}, at);
    QTest::mouseRelease(hit, Qt::LeftButton, {}, at);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(at), hit->mapToGlobal(QPointF(at)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(hit, &dbl);
    QTest::mouseRelease(hit, Qt::LeftButton, {}, at);
    // One row check each: the location, and again after the look-up of missing file 3.
    EXPECT_EQ(m_env.fileSystem.count("isDirectory"), 4);
    EXPECT_EQ(size(6, 1), QStringLiteral("4K"));
}

TEST_F(MainWindowTest, SwitchedOffColumn) {
    start();
    useTempLocations();
    clickRow(1);
    ASSERT_EQ(size(1, 1), QStringLiteral("4K"));
    QTest::mouseClick(m_window.columnBox(1), Qt::LeftButton, {}, QPoint(5, 8));
    EXPECT_EQ(stored("FileNameCheckBox1"), "false");
    EXPECT_EQ(m_window.columnBox(1)->state(), GlyphCheckBox::State::Unchecked);
    EXPECT_FALSE(m_window.row(1)->dateCell(1)->isEnabled());
    EXPECT_EQ(date(1, 1), QStringLiteral("3/9/2024 1:00:00 PM"));  // greyed, kept
    m_env.fileSystem.clear();
    clickRow(1);
    EXPECT_EQ(date(1, 1), QStringLiteral("unchecked "));
    EXPECT_EQ(size(1, 1), QString());
    // The other two columns only: one directory test for the row and each file's look-up;
    // file 2 is there, so it is opened (and looked up again where its open tells no date);
    // the missing file 3 is not opened, and its location is tested again.
    EXPECT_EQ(m_env.fileSystem.count("isDirectory"), 2);
#ifdef _WIN32
    EXPECT_EQ(m_env.fileSystem.count("findFirst"), 3);
#else
    EXPECT_EQ(m_env.fileSystem.count("findFirst"), 2);
#endif
    EXPECT_EQ(m_env.fileSystem.count("open"), 1);

    // The heading flips it back.
    QTest::mouseClick(m_window.heading(3), Qt::LeftButton);
    EXPECT_EQ(stored("FileNameCheckBox1"), "true");
    EXPECT_TRUE(m_window.row(1)->dateCell(1)->isEnabled());
    EXPECT_EQ(m_window.columnBox(1)->state(), GlyphCheckBox::State::Checked);
}

TEST_F(MainWindowTest, SpaceAfterStartFlipsColumnOne) {
    start();
    QTest::keyClick(m_window.columnBox(1), Qt::Key_Space);
    EXPECT_EQ(stored("FileNameCheckBox1"), "false");
}

TEST_F(MainWindowTest, KeyboardReachesTheSwitchesAndCheckAllOnly) {
    start();
    QWidget* checkAll = m_window.findChild<QWidget*>(QStringLiteral("CheckAllBtn"));
    std::vector<QWidget*> chain{m_window.columnBox(1)};
    for (int i = 0; i < 4; ++i) {
        chain.push_back(chain.back()->nextInFocusChain());
        while (!(chain.back()->focusPolicy() & Qt::TabFocus) ||
               !chain.back()->isVisibleTo(&m_window)) {
            chain.back() = chain.back()->nextInFocusChain();
        }
    }
    EXPECT_EQ(chain,
              (std::vector<QWidget*>{m_window.columnBox(1), m_window.columnBox(2),
                                     m_window.columnBox(3), checkAll, m_window.columnBox(1)}));
    useTempLocations();
    m_env.fileSystem.clear();
    checkAll->setFocus();
    QTest::keyClick(checkAll, Qt::Key_Return);
    EXPECT_EQ(m_env.fileSystem.count("isDirectory"), 20);  // file 3 is missing everywhere
    EXPECT_EQ(checkAll->toolTip(), QStringLiteral("Click to Check all locations"));
    EXPECT_EQ(m_window.findChild<QWidget*>(QStringLiteral("TransparentButton13"))->toolTip(),
              QStringLiteral("The Basics"));
}

TEST_F(MainWindowTest, ANewLocaleIsReadWhenTheSystemAnnouncesIt) {
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(&m_window, &change);
    EXPECT_EQ(m_env.locale.reloads(), 1);
}

// Dates wider than their cells in the conventions of Japanese, Chinese and Egyptian Arabic
// users: each cell keeps to its column, up to the next separator or the panel's edge, and
// shows its whole text condensed rather than losing its last characters under the next.
TEST_F(MainWindowTest, NoDateIsWiderThanItsColumn) {
    start();
    LocaleConventions east = testing::usConventions();
    east.shortDatePattern = "yyyy'\xe5\xb9\xb4'MM'\xe6\x9c\x88'dd'\xe6\x97\xa5'";
    east.twelveHourClock = false;
    east.hourLeadingZero = true;
    LocaleConventions arabic = testing::usConventions();
    arabic.shortDatePattern = "dd' 'MMM', 'yyyy";
    arabic.monthNamesShort[11] = "\xd8\xaf\xd9\x8a\xd8\xb3";  // ديس
    arabic.amDesignator = "\xd8\xb5";
    arabic.pmDesignator = "\xd9\x85";
    arabic.hourLeadingZero = true;
    const std::pair<const char*, LocaleConventions> locales[] = {{"ja_JP, zh_CN", east},
                                                                 {"ar_EG", arabic}};
    testing::TempLocations locations(m_env.dir);
    for (const char* name : {"current.dbf", "old.dbf", "missing.dbf"}) {
        locations.copy(1, name, 1234567890, utcTime(2024, 12, 28, 23, 58, 58));
    }
    m_env.registry.putString("UNC1", locations.path(1));
    m_env.registry.putString("FileName", "/current.dbf");
    m_env.registry.putString("FileName2", "/old.dbf");
    m_env.registry.putString("FileName3", "/missing.dbf");
    m_window.InitVariables();
    for (const auto& [label, conventions] : locales) {
        SCOPED_TRACE(label);
        m_env.locale.setConventions(conventions);
        clickRow(1);
        LocationRow* row = m_window.row(1);
        for (int f = 1; f <= 3; ++f) {
            const Label3D* cell = row->dateCell(f);
            const int end =
                f < 3 ? MainWindowLayout::kSeparatorRects[static_cast<std::size_t>(f)].left()
                      : MainWindowLayout::kRowPanelSizeAsBuilt.width() - 2;
            const int natural = QFontMetrics(cell->font()).horizontalAdvance(cell->text());
            std::cout << label << " file " << f << ": \"" << cell->text().toStdString() << "\" "
                      << natural << " px in " << end - cell->x() << "\n";
            EXPECT_LE(cell->geometry().right(), end - 1) << cell->text().toStdString();
            EXPECT_TRUE(cell->text().endsWith(QStringLiteral("58")) ||
                        cell->text().endsWith(QString::fromUtf8(conventions.pmDesignator)))
                << cell->text().toStdString();
        }
    }
}

#ifndef _WIN32
// Of every locale the C library has, the one whose date and time is widest in a date
// cell's font: shown in the last column, the narrowest, it keeps to that column.
TEST_F(MainWindowTest, TheWidestDateOfEveryInstalledLocaleKeepsToItsColumn) {
    std::vector<std::string> names;
    const std::unique_ptr<FILE, int (*)(FILE*)> list(popen("locale -a 2>/dev/null", "r"), pclose);
    char line[256];
    while (list && std::fgets(line, sizeof line, list.get()) != nullptr) {
        std::string name(line);
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) {
            name.pop_back();
        }
        if (name.find(".utf8") != std::string::npos || name.find(".UTF-8") != std::string::npos) {
            names.push_back(name);
        }
    }
    if (names.size() < 100) {
        GTEST_SKIP() << "the test needs the machine's locales (package locales-all)";
    }
    start();
    const QFontMetrics metrics(m_window.row(1)->dateCell(3)->font());
    std::string widestLocale;
    LocaleConventions widest;
    LocalDateTime widestDate{};
    int widestWidth = 0;
    for (const std::string& name : names) {
        setenv("LC_ALL", name.c_str(), 1);
        const LocaleConventions c = PosixLocaleFormat().conventions();
        for (int month = 1; month <= 12; ++month) {
            for (const int hour : {10, 22}) {
                const LocalDateTime t{2024, month, 28, hour, 58, 58};
                const int width =
                    metrics.horizontalAdvance(QString::fromStdString(formatDateCell(t, c)));
                if (width > widestWidth) {
                    widestWidth = width;
                    widestLocale = name;
                    widest = c;
                    widestDate = t;
                }
            }
        }
    }
    unsetenv("LC_ALL");
    testing::TempLocations locations(m_env.dir);
    locations.copy(1, "grades.dbf", 1000,
                   utcTime(widestDate.year, widestDate.month, widestDate.day, widestDate.hour,
                           widestDate.minute, widestDate.second));
    m_env.registry.putString("UNC1", locations.path(1));
    m_env.registry.putString("FileName3", "/grades.dbf");
    m_window.InitVariables();
    m_env.locale.setConventions(widest);
    clickRow(1);
    const Label3D* cell = m_window.row(1)->dateCell(3);
    const int room = MainWindowLayout::kRowPanelSizeAsBuilt.width() - 2 - cell->x();
    std::cout << "widest of " << names.size() << " locales: " << widestLocale << " \""
              << cell->text().toStdString() << "\" " << widestWidth << " px, drawn in " << room
              << "\n";
    EXPECT_EQ(cell->text().toStdString(), formatDateCell(widestDate, widest));
    EXPECT_LE(cell->geometry().right(), cell->x() + room - 1);
}
#endif

TEST_F(MainWindowTest, CheckAllVisitsVisibleRowsInBandOrder) {
    start();
    useTempLocations();
    m_env.registry.putString("UNC5Bar", "False");
    m_window.InitVariables();
    m_env.fileSystem.clear();
    QTest::mouseClick(m_window.findChild<QWidget*>(QStringLiteral("CheckAllBtn")), Qt::LeftButton);
    // Directory tests of each visible row and none of the hidden one; the probes run in
    // parallel, the rows are shown in band order (the core's tests show that).
    std::set<std::string> tested;
    for (const auto& call : m_env.fileSystem.calls()) {
        if (call.kind == "isDirectory") {
            tested.insert(call.path);
        }
    }
    std::set<std::string> expected;
    for (int slot : {7, 1, 2, 3, 10, 4, 6, 8, 9}) {
        expected.insert(m_window.checkSettings().path(slot));
    }
    EXPECT_EQ(tested, expected);
    EXPECT_EQ(date(5, 1), QStringLiteral("???"));
    EXPECT_FALSE(m_window.busyAnimation()->isVisible());
    EXPECT_FALSE(m_window.busyAnimation()->isPlaying());
}

TEST_F(MainWindowTest, CheckAllEndsOnAnInputOutputError) {
    start();
    useTempLocations();
    m_env.fileSystem.failOpen("loc2/old.dbf", 5);
    QTest::mouseClick(m_window.findChild<QWidget*>(QStringLiteral("CheckAllBtn")), Qt::LeftButton);
    ASSERT_EQ(m_env.presenter.reports.size(), 1u);
    EXPECT_EQ(m_env.presenter.reports[0], QStringLiteral("File access denied."));
    EXPECT_EQ(date(2, 1), QStringLiteral("3/9/2024 1:00:00 PM"));
    EXPECT_EQ(date(2, 2), QStringLiteral("Searching File 2..."));
    EXPECT_EQ(date(3, 1), QStringLiteral("???"));  // rows after it are not checked
    EXPECT_FALSE(m_window.busyAnimation()->isVisible());
    EXPECT_FALSE(m_window.busyAnimation()->isPlaying());
    EXPECT_FALSE(m_window.isChecking());
}

TEST_F(MainWindowTest, CheckAllReportsAnAnimationThatCannotPlay) {
    start();
    useTempLocations();
    m_window.busyAnimation()->setFrameSource([] { return QList<QImage>(); });
    QTest::mouseClick(m_window.findChild<QWidget*>(QStringLiteral("CheckAllBtn")), Qt::LeftButton);
    ASSERT_EQ(m_env.presenter.reports.size(), 1u);
    EXPECT_EQ(m_env.presenter.reports[0], QStringLiteral("Cannot open AVI."));
    EXPECT_FALSE(m_window.busyAnimation()->isPlaying());
    EXPECT_FALSE(m_window.isChecking());
}

// Counts the paint events a widget receives.
class PaintCounter final : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
};

TEST_F(MainWindowTest, WindowStaysAliveWhileALocationDoesNotAnswer) {
    start();
    useTempLocations();
    m_env.fileSystem.holdCalls("loc9");  // the last row of Check All
    PaintCounter counter;
    m_window.installEventFilter(&counter);
    int framesSeen = 0;
    int lastFrame = -1;
    int updatesDuringCheck = 0;
    const int before = counter.paints;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, &m_window, [&] {
        if (!m_window.isChecking()) {
            return;
        }
        if (m_window.busyAnimation()->frameIndex() != lastFrame) {
            lastFrame = m_window.busyAnimation()->frameIndex();
            ++framesSeen;
        }
        // Something that needs a repaint while the check runs.
        m_window.update();
        ++updatesDuringCheck;
        // The other rows are shown while the last one still waits.
        if (framesSeen > 3 && counter.paints - before > 3 &&
            size(8, 2) == QStringLiteral("1500K")) {
            m_env.fileSystem.releaseHeld();
        }
    });
    probe.start(20);
    QTest::mouseClick(m_window.findChild<QWidget*>(QStringLiteral("CheckAllBtn")), Qt::LeftButton);
    probe.stop();
    m_window.removeEventFilter(&counter);
    EXPECT_GT(updatesDuringCheck, 3);
    EXPECT_GT(framesSeen, 3) << "the animation did not advance during the check";
    EXPECT_GT(counter.paints - before, 3) << "the window did not repaint during the check";
    EXPECT_EQ(size(9, 2), QStringLiteral("1500K"));
}

TEST_F(MainWindowTest, ADeadLocationEndsAtTheStoredDeadline) {
    start();
    useTempLocations();
    m_env.registry.putNumber(std::string(Setting::kLocationTimeout.name), 1);
    m_window.InitVariables();
    m_env.fileSystem.holdCalls("loc3");
    QElapsedTimer took;
    took.start();
    clickRow(3);
    EXPECT_GE(took.elapsed(), 1000);
    // The stored deadline ended it, not the default one of 20 s. The bound is that
    // generous on purpose: however loaded the machine, it stretches a 1 s wait by far less
    // than the 19 s between the two.
    EXPECT_LT(took.elapsed(), std::chrono::milliseconds(kDefaultProbeDeadline).count());
    EXPECT_FALSE(m_window.isChecking());
    EXPECT_GT(m_env.fileSystem.heldNow(), 0) << "the window waited for the stuck calls";
    for (int f = 1; f <= 3; ++f) {
        EXPECT_EQ(date(3, f), QStringLiteral("unreachable"));
        EXPECT_EQ(storedColor(m_window.row(3)->dateCell(f)->textColor()), kRed);
    }
    // The store value is only ever read.
    EXPECT_EQ(storedInt(std::string(Setting::kLocationTimeout.name)), 1);
    m_env.fileSystem.releaseHeld();
}

// Sends a click through the window system, as a user's click arrives.
void systemClick(QWidget& window, QWidget* target, QPoint at) {
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, target->mapTo(&window, at));
}

TEST_F(MainWindowTest, InputDuringACheckRunsAfterwardsInOrderAndNothingAfterAClose) {
    start();
    useTempLocations();
    m_env.fileSystem.holdCalls("loc1");
    m_env.registry.clearWriteLog();
    std::size_t heldDuringCheck = 0;
    bool checkingAtInput = false;
    QTimer::singleShot(0, &m_window, [&] {
        // Recorded and judged after the check: a fatal assertion here would only leave
        // this callback.
        checkingAtInput = m_window.isChecking();
        if (!checkingAtInput) {
            return;
        }
        // Flip column 3, flip column 1, check row 4, flip column 2, Close, flip column 2
        // again: all of it arrives while row 1 is being checked.
        systemClick(m_window, m_window.columnBox(3), QPoint(5, 8));
        systemClick(m_window, m_window.columnBox(1), QPoint(5, 8));
        systemClick(m_window, m_window.row(4)->hitArea(), QPoint(300, 16));
        systemClick(m_window, m_window.columnBox(2), QPoint(5, 8));
        QWidget* close = m_window.findChild<QWidget*>(QStringLiteral("TransparentButton11"));
        systemClick(m_window, close, QPoint(10, 10));
        systemClick(m_window, m_window.columnBox(2), QPoint(5, 8));
        heldDuringCheck = m_window.heldCount();
        EXPECT_TRUE(m_env.registry.writeLog().empty()) << "input ran during the check";
        m_env.fileSystem.releaseHeld();
    });
    clickRow(1);
    EXPECT_TRUE(checkingAtInput) << "the input did not arrive during the check";
    EXPECT_EQ(heldDuringCheck, 12u);  // six presses and six releases
    EXPECT_EQ(size(1, 1), QStringLiteral("4K"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_window.isVisible(); }, 5000));
    // The flips in the order they were clicked, and none after the close.
    EXPECT_EQ(
        m_env.registry.writeLog(),
        (std::vector<std::string>{"FileNameCheckBox3", "FileNameCheckBox1", "FileNameCheckBox2"}));
    // Row 4 was checked after column 1 went off and before column 2 did.
    EXPECT_EQ(date(4, 1), QStringLiteral("unchecked "));
    EXPECT_EQ(date(4, 2), QStringLiteral("3/1/2024 1:00:00 PM"));
    EXPECT_EQ(date(4, 3), QStringLiteral("unchecked "));
    EXPECT_EQ(m_window.heldCount(), 0u);
}

TEST_F(MainWindowTest, ClosingTheWindowEndsACheckAtOnce) {
    start();
    useTempLocations();
    m_env.fileSystem.holdCalls("loc7");  // the first row of Check All
    QElapsedTimer took;
    bool goneAtOnce = false;
    bool checkingAtClose = false;
    bool firstRowHeld = false;
    QTimer::singleShot(0, &m_window, [&] {
        // Recorded and judged after the check: a fatal assertion here would only leave
        // this callback.
        checkingAtClose = m_window.isChecking();
        if (!checkingAtClose) {
            return;
        }
        // The directory test and the three look-ups of the first row.
        firstRowHeld = m_env.fileSystem.waitForHeld(4, std::chrono::seconds(10));
        if (!firstRowHeld) {
            return;
        }
        took.start();
        // What the window manager's close box does.
        m_window.windowHandle()->close();
        goneAtOnce = !m_window.isVisible();
    });
    QTest::mouseClick(m_window.findChild<QWidget*>(QStringLiteral("CheckAllBtn")), Qt::LeftButton);
    EXPECT_TRUE(checkingAtClose) << "the close did not arrive during the check";
    EXPECT_TRUE(firstRowHeld) << "the first row's calls were not all under way";
    EXPECT_TRUE(goneAtOnce);
    // The close ended the wait, not the probes' deadline of 20 s, the only other thing that
    // could end it while the first row's calls are held. The bound is that generous on
    // purpose: however loaded the machine, "at once" stays far below the deadline.
    EXPECT_LT(took.elapsed(), std::chrono::milliseconds(kDefaultProbeDeadline).count());
    EXPECT_FALSE(m_window.isChecking());
    EXPECT_EQ(m_env.fileSystem.heldNow(), 4) << "the check waited for its workers";
    EXPECT_EQ(date(7, 1), QStringLiteral("Searching File 1..."));
    EXPECT_EQ(date(1, 1), QStringLiteral("???"));  // the rows after it were never shown
    EXPECT_FALSE(m_window.busyAnimation()->isVisible());
    m_env.fileSystem.releaseHeld();
}

TEST_F(MainWindowTest, AFailureAfterTheDialogsIsReportedWhenTheirButtonsAreClicked) {
    start();
    m_window.setModalShower([&](QDialog&) { m_env.registry.putString("ColorOld", "clNoSuch"); });
    // The handler's own guard reports it; the application's last line of defence, which
    // catches what unwound through the button's and the signal's frames, must not.
    std::vector<std::string> reportedByTheGuard;
    m_env.guard.setListener(
        [&](const std::exception& failure) { reportedByTheGuard.emplace_back(failure.what()); });
    QWidget* prefs = m_window.findChild<QWidget*>(QStringLiteral("TransparentButton12"));
    QTest::mouseClick(prefs, Qt::LeftButton, {}, QPoint(10, 10));
    m_env.guard.setListener({});
    ASSERT_EQ(m_env.presenter.reports.size(), 1u);
    EXPECT_TRUE(m_env.presenter.reports[0].contains(QStringLiteral("clNoSuch")))
        << m_env.presenter.reports[0].toStdString();
    EXPECT_EQ(reportedByTheGuard.size(), 1u);
}

#ifdef _WIN32
// Every form a Windows user writes a location in, with and without the separator the
// preferences dialog adds: drive paths, UNC paths (the administrative share of the temp
// directory's drive, which the tests' Wine prefix has), in the \\?\ form, and
// past 260 characters.
TEST_F(MainWindowTest, LocationsInEveryWindowsFormFindTheirCopies) {
    start();
    const std::string plain = m_env.dir.str();
    ASSERT_EQ(plain.substr(1, 1), ":");
    std::string deep = plain;
    for (int i = 0; i < 7; ++i) {
        deep += "\\a-directory-with-a-long-name-0123456789";
        ASSERT_TRUE(CreateDirectoryW(win32::toWide("\\\\?\\" + deep)->c_str(), nullptr));
    }
    for (const std::string& dir : {plain, deep}) {
        const HANDLE file =
            CreateFileW(win32::toWide("\\\\?\\" + dir + "\\current.dbf")->c_str(), GENERIC_WRITE, 0,
                        nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        const std::string bytes(4321, 'x');
        ASSERT_TRUE(WriteFile(file, bytes.data(), 4321, &written, nullptr));
        CloseHandle(file);
    }
    const auto share = [](const std::string& path) {
        return "\\\\localhost\\" + path.substr(0, 1) + "$" + path.substr(2);
    };
    const bool shareReachable =
        GetFileAttributesW(win32::toWide(share(plain))->c_str()) != INVALID_FILE_ATTRIBUTES;
    // Wine's ntdll exports its version; Windows' own does not.
    const bool underWine =
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    ASSERT_TRUE(shareReachable || !underWine) << "the Wine prefix has no \\\\localhost\\C$";
    std::vector<std::string> locations;
    for (const std::string& dir : {plain, deep}) {
        locations.push_back("\\\\?\\" + dir + "\\");
        locations.push_back("\\\\?\\" + dir);
        if (shareReachable) {
            locations.push_back("\\\\?\\UNC" + share(dir).substr(1) + "\\");
            locations.push_back(share(dir) + "\\");
        }
    }
    locations.push_back(deep + "\\");
    locations.push_back(deep);
    ASSERT_LE(locations.size(), std::size_t{kLocationSlotCount});
    for (std::size_t i = 0; i < locations.size(); ++i) {
        m_env.registry.putString("UNC" + std::to_string(i + 1), locations[i]);
    }
    m_env.registry.putString("FileName", "\\current.dbf");
    m_env.registry.putString("FileName2", "\\missing.dbf");
    m_window.InitVariables();
    for (std::size_t i = 0; i < locations.size(); ++i) {
        const int slot = static_cast<int>(i + 1);
        SCOPED_TRACE(locations[i]);
        clickRow(slot);
        EXPECT_EQ(size(slot, 1), QStringLiteral("4K"));
        EXPECT_EQ(date(slot, 2), QStringLiteral("cannot access file"));
    }
    EXPECT_TRUE(m_env.presenter.reports.empty());

    DeleteFileW(win32::toWide("\\\\?\\" + deep + "\\current.dbf")->c_str());
    while (deep.size() > plain.size()) {
        RemoveDirectoryW(win32::toWide("\\\\?\\" + deep)->c_str());
        deep.erase(deep.rfind('\\'));
    }
}
#endif

}  // namespace
}  // namespace tavrel
