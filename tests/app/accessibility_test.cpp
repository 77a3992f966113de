// The main window as assistive technology sees it: every element shown has a name, the
// right role and its state, and the cells say their current texts.

#include <iostream>
#include <string>
#include <vector>

#include <QAccessible>
#include <QCoreApplication>
#include <QDialog>
#include <QTest>

#include <gtest/gtest.h>

#include "app/location_row.h"
#include "app/main_window.h"
#include "tests/app/gui_fixture.h"
#include "tests/widgets/accessibility_walk.h"
#include "widgets/glyph_check_box.h"
#include "widgets/label3d.h"
#include "widgets/led_switch.h"
#include "widgets/transparent_button.h"

namespace tavrel {
namespace {

using testing::AccessibleElement;
using testing::findElement;
using testing::setModified;
using testing::utcTime;
using testing::walkAccessibleTree;

// Gives each test its own window and looks elements up by object name in the window's accessible
// tree. Calling start() is left to the tests, because some need the window as built, or settings
// stored, before it is shown.
class MainWindowAccessibilityTest : public ::testing::Test {
protected:
    // The assertion leaves only this function: a window that does not become active fails the
    // test, but the test's remaining lines still run.
    void start() {
        m_window.show();
        m_window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
    }

    // Walks the tree anew on each call, so names and states are current. The walk replaces
    // m_elements, so a reference from an earlier call must not be used after the next one.
    const AccessibleElement& element(const QString& objectName) {
        m_elements = walkAccessibleTree(m_window);
        const AccessibleElement* found = findElement(m_elements, objectName);
        if (found == nullptr) {
            ADD_FAILURE() << "no element " << objectName.toStdString();
            // Stands in for a missing element so that the caller's expectations run and fail on
            // empty fields instead of following a null pointer; static, because a reference to it
            // is returned.
            static const AccessibleElement none;
            return none;
        }
        return *found;
    }

    // Declared before the window, which is constructed from it and has to be destroyed first.
    testing::GuiEnvironment m_env;
    TForm1 m_window{m_env.env};
    std::vector<AccessibleElement> m_elements;
};

TEST_F(MainWindowAccessibilityTest, EveryElementShownIsNamed) {
    start();
    const auto elements = walkAccessibleTree(m_window);
    EXPECT_EQ(testing::unnamedElements(elements), QString());
    for (const AccessibleElement& e : elements) {
        EXPECT_TRUE(e.parentMatches) << e.objectName.toStdString();
    }
    const testing::AccessibleCounts counts = testing::countElements(elements);
    // Equality alone would also hold for a walk that found nothing, 0 of 0; the lower bound that
    // follows rules that out.
    EXPECT_EQ(counts.named, counts.needingName);
    // Ten rows of nine captions and a hit area each, at least.
    EXPECT_GE(counts.named, 100);
    std::cout << "main window: " << counts.total << " elements, " << counts.named << " of "
              << counts.needingName << " shown elements named, " << counts.decoration
              << " layout containers and separators, " << counts.hidden << " hidden; "
              << counts.namedInAll << " of " << counts.total << " named in all\n";
}

TEST_F(MainWindowAccessibilityTest, RolesNamesAndStatesAsBuilt) {
    const struct {
        const char* objectName;
        QAccessible::Role role;
        const char* name;
    } cases[] = {
        {"Form1", QAccessible::Window, "Tavrel"},
        {"CoolBar2", QAccessible::Client, "Column headings"},
        {"Label3D1", QAccessible::StaticText, "Location / UNC Path"},
        {"Label3D3", QAccessible::StaticText, "FileName"},
        {"Label3D5", QAccessible::StaticText, "FileName"},
        {"FileNameCBox1", QAccessible::CheckBox, "File 1 column"},
        {"FileNameCBox3", QAccessible::CheckBox, "File 3 column"},
        {"CoolBar1", QAccessible::Pane, "Locations"},
        {"LocationRow10", QAccessible::Grouping, "C Drive, ???"},
        {"TransparentButton10", QAccessible::Button, "Check C Drive, ???"},
        {"ServerCaption10", QAccessible::StaticText, "C Drive"},
        {"PathCaption10", QAccessible::StaticText, "???"},
        {"DateCell1_1", QAccessible::StaticText, "SERVER ???, File 1 date"},
        {"SizeCell7_3", QAccessible::StaticText, "SERVER ???, File 3 size"},
        {"CoolBar3", QAccessible::Client, "Commands"},
        {"TransparentButton14", QAccessible::Button, "About"},
        {"TransparentButton13", QAccessible::Button, "The Basics"},
        {"TransparentButton12", QAccessible::Button, "Preferences"},
        {"TransparentButton11", QAccessible::Button, "Close"},
        {"CheckAllBtn", QAccessible::Button, "Check All"},
        {"Animate1", QAccessible::Animation, "Think'n"},
    };
    for (const auto& c : cases) {
        const AccessibleElement& e = element(QString::fromLatin1(c.objectName));
        EXPECT_EQ(e.role, c.role) << c.objectName;
        EXPECT_EQ(e.name, QString::fromUtf8(c.name)) << c.objectName;
    }
    for (const char* box : {"FileNameCBox1", "FileNameCBox2", "FileNameCBox3"}) {
        const AccessibleElement& e = element(QString::fromLatin1(box));
        EXPECT_TRUE(e.state.checkable) << box;
        EXPECT_TRUE(e.state.checked) << box;
        EXPECT_TRUE(e.state.focusable) << box;
    }
    // Widgets of a window that is not shown count as invisible, so without this the two hidden
    // elements would pass for the wrong reason.
    m_window.show();
    EXPECT_TRUE(element(QStringLiteral("Animate1")).state.invisible) << "hidden as built";
    EXPECT_TRUE(element(QStringLiteral("Label3D2")).state.invisible) << "three spaces show nothing";
    // The counter-check: an ordinary cell is visible, so the two elements above are hidden by
    // themselves and not along with the window.
    EXPECT_FALSE(element(QStringLiteral("DateCell1_1")).state.invisible);
}

TEST_F(MainWindowAccessibilityTest, CellsRowsAndHeadingsSayTheirCurrentTexts) {
    start();
    m_env.dir.makeDir("loc");
    // The three files give the three outcomes of a check: a current copy, a copy eight days older
    // that is to be marked old, and missing.dbf, which is never created.
    setModified(m_env.dir.makeFile("loc/current.dbf", 4321), utcTime(2024, 3, 9, 13));
    setModified(m_env.dir.makeFile("loc/old.dbf", 1500000), utcTime(2024, 3, 1, 13));
    // The closing slash belongs to the stored text: the same string goes into "UNC1" and is
    // expected back unchanged as the path caption's name.
    const QString path = QString::fromStdString((m_env.dir.path() / "loc").string() + "/");
    m_env.registry.putString("UNC1", path.toStdString());
    m_env.registry.putString("FileName", "current.dbf");
    m_env.registry.putString("FileName2", "old.dbf");
    m_env.registry.putString("FileName3", "missing.dbf");
    // The order matters: the values are stored first, InitVariables() then takes them up, and the
    // click on row 1 runs the check that fills its cells.
    m_window.InitVariables();
    m_window.rowClick(1);

    LocationRow* row = m_window.row(1);
    // Names composed from the server use the caption without its outer blanks, while the caption's
    // own name is expected to be its text exactly.
    const QString server = row->serverCaption()->text().trimmed();
    EXPECT_EQ(element(QStringLiteral("ServerCaption1")).name, row->serverCaption()->text());
    EXPECT_EQ(element(QStringLiteral("PathCaption1")).name, path);
    EXPECT_EQ(element(QStringLiteral("LocationRow1")).name, server + QStringLiteral(", ") + path);
    // Row 1 has TransparentButton2 but row 10 has TransparentButton10, so a button's number cannot
    // be worked out from its row by a fixed offset.
    EXPECT_EQ(element(QStringLiteral("TransparentButton2")).name,
              QStringLiteral("Check ") + server + QStringLiteral(", ") + path);
    EXPECT_EQ(element(QStringLiteral("Label3D3")).name, QStringLiteral("current.dbf"));
    EXPECT_EQ(element(QStringLiteral("Label3D4")).name, QStringLiteral("old.dbf"));
    // A cell is named by its location and column, and says what it shows as its value.
    for (int f = 1; f <= 3; ++f) {
        const QString column =
            server + QLatin1Char(' ') + path + QStringLiteral(", File %1").arg(f);
        const AccessibleElement& date = element(QStringLiteral("DateCell1_%1").arg(f));
        EXPECT_EQ(date.name, column + QStringLiteral(" date")) << f;
        EXPECT_EQ(date.value, row->dateCell(f)->text()) << f;
        EXPECT_NE(date.value, QStringLiteral("???")) << f;
        const AccessibleElement& size = element(QStringLiteral("SizeCell1_%1").arg(f));
        EXPECT_EQ(size.name, column + QStringLiteral(" size")) << f;
        EXPECT_EQ(size.value, row->sizeCell(f)->text()) << f;
    }
    EXPECT_EQ(element(QStringLiteral("DateCell1_3")).value, QStringLiteral("cannot access file"));
    // A screen reader on Linux reads a static text through its text interface (the value
    // does not cross the bridge): the cell gives what it shows there too.
    for (Label3D* cell : {row->dateCell(1), row->sizeCell(2), row->dateCell(3)}) {
        // The three cells take one from each column: a date, a size and an error text.
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(cell);
        ASSERT_NE(a, nullptr);
        QAccessibleTextInterface* text = a->textInterface();
        ASSERT_NE(text, nullptr) << cell->objectName().toStdString();
        const QString shown = cell->text();
        // An end offset of -1 has to give the text up to its end, as AT-SPI clients ask for it.
        EXPECT_EQ(text->text(0, -1), shown);
        EXPECT_EQ(text->characterCount(), shown.size());
    }
    // The old copy is marked by its background; it says so in words.
    EXPECT_EQ(element(QStringLiteral("DateCell1_1")).description, QString());
    EXPECT_EQ(element(QStringLiteral("DateCell1_2")).description, QStringLiteral("old"));
}

TEST_F(MainWindowAccessibilityTest, AColumnSwitchSaysItsStateAndTheColumnsCellsTheirs) {
    start();
    // The boxes start checked, so this click switches column 2 off. Row 4 stands for the rows: its
    // cell in column 2 must be disabled and its neighbour in column 1 left alone.
    QTest::mouseClick(m_window.columnBox(2), Qt::LeftButton, {}, QPoint(5, 8));
    EXPECT_FALSE(element(QStringLiteral("FileNameCBox2")).state.checked);
    EXPECT_TRUE(element(QStringLiteral("DateCell4_2")).state.disabled);
    EXPECT_FALSE(element(QStringLiteral("DateCell4_1")).state.disabled);

    // Its toggle action is the same click.
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(m_window.columnBox(2));
    ASSERT_NE(box->actionInterface(), nullptr);
    box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    // Delivers whatever the action has posted before the state is read, since an action may take
    // effect only from the event queue, as a footer button's press does.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(element(QStringLiteral("FileNameCBox2")).state.checked);
    EXPECT_FALSE(element(QStringLiteral("DateCell4_2")).state.disabled);
}

// A client that simply triggers action 0 must get the toggle, so its place in the list matters as
// well as its presence.
TEST_F(MainWindowAccessibilityTest, AColumnSwitchListsItsToggleFirst) {
    start();
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(m_window.columnBox(1));
    ASSERT_NE(box->actionInterface(), nullptr);
    const QStringList actions = box->actionInterface()->actionNames();
    // first() may not be called on an empty list, so the test has to stop here if there are no
    // actions.
    ASSERT_FALSE(actions.isEmpty());
    EXPECT_EQ(actions.first(), QAccessibleActionInterface::toggleAction())
        << actions.join(u',').toStdString();
}

// A press through assistive technology returns before the dialog is shown, so the screen
// reader that pressed is free while the dialog is up; the dialog follows from the loop.
TEST_F(MainWindowAccessibilityTest, APressOfAFooterButtonReturnsBeforeItsDialogOpens) {
    start();
    const struct {
        const char* button;
        const char* dialog;
    } cases[] = {{"TransparentButton14", "tavrel::TAbout"},
                 {"TransparentButton13", "tavrel::TBasics"},
                 {"TransparentButton12", "tavrel::TPrefs"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        std::vector<std::string> order;
        // The shower only records the dialog's class and shows nothing, so no nested event loop
        // runs. It refers to order, which lives for one pass, and is therefore set anew in each.
        m_window.setModalShower([&](QDialog& dialog) {
            order.push_back(std::string("shown ") + dialog.metaObject()->className());
        });
        auto* button = m_window.findChild<TransparentButton*>(QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(a->actionInterface(), nullptr);
        // Unlike first(), value(0) gives an empty string for an empty list, so a button without
        // actions fails here and goes no further wrong.
        EXPECT_EQ(a->actionInterface()->actionNames().value(0),
                  QAccessibleActionInterface::pressAction());
        a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        order.push_back("returned");
        QCoreApplication::sendPostedEvents();
        // For About the order must be "returned", then "shown tavrel::TAbout". A press that opened
        // the dialog directly would give the reverse, and without the delivery of posted events
        // only "returned" would be there.
        EXPECT_EQ(order, (std::vector<std::string>{"returned", std::string("shown ") + c.dialog}));
    }
}

// While a modal dialog is up, assistive technology can act on the main window no more
// than mouse and keyboard can: no second dialog, no check, no switch, no close. The
// dialog's own controls act.
TEST_F(MainWindowAccessibilityTest, NoActionReachesAWindowThatAModalDialogBlocks) {
    start();
    // Puts the first start's values in the store, so that the switches have texts that can be seen
    // to change or stay.
    m_env.store.activationBookkeeping();
    m_window.InitVariables();
    // The assertions leave only this lambda: a widget that is missing or has no actions is
    // reported and the actions after it are still tried.
    const auto act = [](QWidget* widget, const QString& action) {
        ASSERT_NE(widget, nullptr);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(a->actionInterface(), nullptr) << widget->objectName().toStdString();
        a->actionInterface()->doAction(action);
    };
    const QString press = QAccessibleActionInterface::pressAction();
    std::vector<std::string> shown;
    bool actedInside = false;
    // The probing happens inside the shower, which the window calls to show its dialog, so each
    // action arrives while Preferences is still up.
    m_window.setModalShower([&](QDialog& dialog) {
        shown.push_back(dialog.metaObject()->className());
        // Returning here also ends the recursion: otherwise a second dialog would repeat the
        // presses, and each round could open another.
        if (shown.size() > 1) {
            return;  // a dialog over the first one: already a failure
        }
        // show() returns at once and, unlike exec(), does not make the dialog modal. The modality
        // is set before showing because Qt applies it only then.
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // Forgets the file calls made so far, so that the count checked at the end covers only
        // what happens from here on.
        m_env.fileSystem.clear();
        // In this order: Preferences, About, The Basics, Close and Check All.
        for (const char* button : {"TransparentButton12", "TransparentButton14",
                                   "TransparentButton13", "TransparentButton11", "CheckAllBtn"}) {
            act(m_window.findChild<QWidget*>(QString::fromLatin1(button)), press);
        }
        act(m_window.columnBox(2), QAccessibleActionInterface::toggleAction());
        act(m_window.row(1)->hitArea(), press);
        // Runs anything the actions have put off while the dialog is still up; left in the queue,
        // it would take effect only after the block had gone and be missed here.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // The dialog's own switches still act.
        auto* led = dialog.findChild<LedSwitch*>(QStringLiteral("ALedUNC3"));
        ASSERT_NE(led, nullptr);
        act(led, QAccessibleActionInterface::toggleAction());
        QCoreApplication::sendPostedEvents();
        // Read through a new opening before the dialog is hidden, so the switch must have stored
        // its text at once. The flag stays false if the shower never runs or an assertion leaves
        // it early, which fails the test below.
        actedInside = m_env.store.open().readString("UNC3Bar") == "False";
        dialog.hide();
    });
    act(m_window.findChild<QWidget*>(QStringLiteral("TransparentButton12")), press);
    // The press has only been posted; delivering it here runs the whole shower above before the
    // expectations are checked.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(shown, (std::vector<std::string>{"tavrel::TPrefs"}));
    EXPECT_EQ(m_env.fileSystem.calls().size(), 0u) << "a check ran behind the dialog";
    // One toggle that got through would have stored "false" and unchecked the box, so both the
    // store and the widget are looked at.
    EXPECT_EQ(m_env.store.open().readString("FileNameCheckBox2"), "true");
    EXPECT_EQ(m_window.columnBox(2)->state(), GlyphCheckBox::State::Checked);
    EXPECT_TRUE(m_window.isVisible()) << "closed behind the dialog";
    EXPECT_TRUE(actedInside);
    // Once it is gone, the main window acts again.
    act(m_window.columnBox(2), QAccessibleActionInterface::toggleAction());
    QCoreApplication::sendPostedEvents();
    // The same action that did nothing behind the dialog now changes the stored text, so it was
    // the block that held it back and not an action without effect.
    EXPECT_EQ(m_env.store.open().readString("FileNameCheckBox2"), "false");
}

// InitVariables() is not called here: the window was built before "UNC5Bar" was stored, so showing
// it must be enough to hide the row.
TEST_F(MainWindowAccessibilityTest, HiddenRowsAreLeftOutAsInvisible) {
    m_env.store.activationBookkeeping();
    m_env.registry.putString("UNC5Bar", "False");
    start();
    EXPECT_TRUE(element(QStringLiteral("LocationRow5")).state.invisible);
    // Row 4 is the counter-check that only the switched-off row goes, not its neighbour.
    EXPECT_FALSE(element(QStringLiteral("LocationRow4")).state.invisible);
    // m_elements holds the walk made by the last element() call, in which the hidden row must not
    // count as unnamed.
    EXPECT_EQ(testing::unnamedElements(m_elements), QString());
}

}  // namespace
}  // namespace tavrel
