// The preferences dialog, the Basics and the About window as assistive technology sees
// them: every element shown has a name, the right role and its state or value.

#include <iostream>
#include <memory>

#include <QLineEdit>
#include <QPlainTextEdit>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dialogs/about_window.h"
#include "dialogs/basics_window.h"
#include "dialogs/prefs_dialog.h"
#include "dialogs/prefs_settings.h"
#include "settings/settings_store.h"
#include "tests/dialogs/recording_reporter.h"
#include "tests/fixtures/fake_platform.h"
#include "tests/widgets/accessibility_walk.h"
#include "widgets/color_list.h"
#include "widgets/led_switch.h"

namespace tavrel {
namespace {

using testing::AccessibleElement;
using ::testing::ElementsAre;
using testing::RecordingReporter;
using testing::walkAccessibleTree;

// The name is the one a screen reader announces; objectName only serves to find the element.
struct Expected {
    const char* objectName;
    QAccessible::Role role;
    QString name;
};

// Checks the listed elements and ignores others in the tree, so a list may name just the ones that
// matter.
void expectElements(const std::vector<AccessibleElement>& elements,
                    const std::vector<Expected>& expected) {
    for (const Expected& e : expected) {
        const AccessibleElement* found =
            testing::findElement(elements, QString::fromLatin1(e.objectName));
        // Fatal, since the lines below follow the pointer. It leaves this function only: the
        // remaining rows are skipped, and the calling test goes on.
        ASSERT_NE(found, nullptr) << e.objectName;
        EXPECT_EQ(found->role, e.role) << e.objectName;
        EXPECT_EQ(found->name, e.name) << e.objectName;
    }
}

// Holds the checks that apply to a whole window. The minimum number of elements is needed because
// a walk that found nothing would pass the others: there would be no unnamed element, and 0 named
// would equal 0 needing a name.
void expectAllNamed(const char* window, const std::vector<AccessibleElement>& elements,
                    int atLeast) {
    // The helper returns text, so a failure prints what it found and not just that something was
    // wrong.
    EXPECT_EQ(testing::unnamedElements(elements), QString()) << window;
    for (const AccessibleElement& e : elements) {
        EXPECT_TRUE(e.parentMatches) << window << " " << e.objectName.toStdString();
    }
    const testing::AccessibleCounts counts = testing::countElements(elements);
    EXPECT_EQ(counts.named, counts.needingName) << window;
    EXPECT_GE(counts.named, atLeast) << window;
    // Printed on success too, so the log shows how many elements the checks above covered.
    std::cout << window << ": " << counts.total << " elements, " << counts.named << " of "
              << counts.needingName << " shown elements named, " << counts.decoration
              << " layout containers and frames, " << counts.hidden << " hidden; "
              << counts.namedInAll << " of " << counts.total << " named in all\n";
}

class DialogAccessibilityTest : public ::testing::Test {
protected:
    // Declared first: it outlives the dialogs the test makes.
    RecordingReporter reporter;

    // Empties the record before the test, so that the check in TearDown concerns this test alone.
    void SetUp() override { reporter.takeFailures(); }
    void TearDown() override { EXPECT_THAT(reporter.takeFailures(), ElementsAre()); }

    // Gives back a dialog that is shown and loaded. The bookkeeping comes first, so the dialog
    // finds the values of a first start and a launch count of 1. The load runs from the event
    // loop, so without processEvents the controls would still hold their initial texts.
    std::unique_ptr<TPrefs> openPrefs() {
        store.activationBookkeeping();
        auto dialog = std::make_unique<TPrefs>(store, reporter, nullptr);
        dialog->show();
        QCoreApplication::processEvents();
        return dialog;
    }

    testing::MemoryRegistry registry;
    // Declared after the registry because it is built from it, and members are initialised in the
    // order of their declaration.
    SettingsStore store{registry};
};

TEST_F(DialogAccessibilityTest, ThePreferencesDialogNamesEveryControlByItsCaption) {
    const auto dialog = openPrefs();
    const auto elements = walkAccessibleTree(*dialog);
    expectAllNamed("preferences dialog", elements, 50);

    // Edit boxes and lists have no text of their own that says what they are for, so they are
    // expected to carry the name of the caption beside them, here without its colon: the caption
    // "File1:" names the box "File1".
    std::vector<Expected> expected{
        {"Prefs", QAccessible::Dialog, QStringLiteral("Preferences")},
        {"Label3D2", QAccessible::StaticText, QStringLiteral("Preferences:")},
        {"Label1", QAccessible::StaticText, QStringLiteral("File1:")},
        {"Label22", QAccessible::StaticText, QStringLiteral("Example:  ds.nlm")},
        {"FileEdit1", QAccessible::EditableText, QStringLiteral("File1")},
        {"FileEdit3", QAccessible::EditableText, QStringLiteral("File3")},
        {"DaysOldEdit", QAccessible::EditableText,
         QStringLiteral("Files considered old after (days)")},
        {"ColorWarningEdit", QAccessible::ComboBox, QStringLiteral("Warning")},
        {"ColorOldEdit", QAccessible::ComboBox, QStringLiteral("Old")},
        {"ColorDefaultEdit", QAccessible::ComboBox, QStringLiteral("Default")},
        {"ColorHeadingEdit", QAccessible::ComboBox, QStringLiteral("Heading")},
        {"ALed3DHeading", QAccessible::CheckBox, QStringLiteral("3D Heading")},
        {"AppExec", QAccessible::StaticText, QStringLiteral("Application executed 1 times.")},
        {"CloseBtn", QAccessible::Button, QStringLiteral("Close")},
        // The switches beside the eighth and tenth path boxes stand crossed.
        {"ALedUNC8", QAccessible::CheckBox, QStringLiteral("Show row UNC10")},
        {"ALedUNC10", QAccessible::CheckBox, QStringLiteral("Show row UNC8")},
    };
    expectElements(elements, expected);
    // The path boxes are checked in a loop, with their values compared to the text of the widget.
    // The stored paths hold default server and workstation names, so they are not spelled out
    // here.
    for (int n = 1; n <= 10; ++n) {
        const AccessibleElement* path =
            testing::findElement(elements, QStringLiteral("UNCEdit%1").arg(n));
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(path->role, QAccessible::EditableText);
        EXPECT_EQ(path->name, QStringLiteral("UNC%1").arg(n));
        EXPECT_EQ(path->value,
                  dialog->findChild<QLineEdit*>(QStringLiteral("UNCEdit%1").arg(n))->text());
        EXPECT_TRUE(path->state.focusable);
    }
}

TEST_F(DialogAccessibilityTest, TheDialogsValuesAndStatesFollowItsControls) {
    const auto dialog = openPrefs();
    // Walks the tree again at each call, because a list taken earlier would show the states from
    // before a change. The element is copied out since the walked list ends with the lambda. A
    // name that is not found gives a default element and not a null pointer.
    const auto find = [&dialog](const char* name) {
        const auto elements = walkAccessibleTree(*dialog);
        const AccessibleElement* e = testing::findElement(elements, QString::fromLatin1(name));
        return e != nullptr ? *e : AccessibleElement{};
    };
    // First start: Olive, Blue, Silver and Red; every switch lit; the days box " 2".
    EXPECT_EQ(find("ColorOldEdit").value, QStringLiteral("Olive"));
    EXPECT_EQ(find("ColorDefaultEdit").value, QStringLiteral("Blue"));
    EXPECT_EQ(find("ColorHeadingEdit").value, QStringLiteral("Silver"));
    EXPECT_EQ(find("ColorWarningEdit").value, QStringLiteral("Red"));
    EXPECT_EQ(find("DaysOldEdit").value, QStringLiteral(" 2"));
    EXPECT_EQ(find("FileEdit1").value,
              dialog->findChild<QLineEdit*>(QStringLiteral("FileEdit1"))->text());
    // The heading switch and the first and last row switches stand for the rest.
    for (const char* led : {"ALed3DHeading", "ALedUNC1", "ALedUNC10"}) {
        EXPECT_TRUE(find(led).state.checkable) << led;
        EXPECT_TRUE(find(led).state.checked) << led;
    }

    // A switch's toggle action is its click: the row goes out and "False" is stored.
    auto* led = dialog->findChild<LedSwitch*>(QStringLiteral("ALedUNC3"));
    ASSERT_NE(led, nullptr);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(led);
    ASSERT_NE(a->actionInterface(), nullptr);
    // Goes through the accessibility interface and not through a mouse click, as assistive
    // technology would.
    a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    // Delivers events that the action may have posted, before the state is read.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(find("ALedUNC3").state.checked);
    // Reads through a fresh opening of the store, which shows that the change was stored and not
    // just displayed.
    EXPECT_EQ(store.open().readString("UNC3Bar"), "False");

    // Position 12 is Blue, the same entry that the list for the default colour stands on after a
    // first start. The change comes from code and not from a key, and the accessible value must
    // follow all the same.
    dialog->findChild<ColorList*>(QStringLiteral("ColorOldEdit"))->setItemIndex(12);
    EXPECT_EQ(find("ColorOldEdit").value, QStringLiteral("Blue"));
}

TEST_F(DialogAccessibilityTest, TheBasicsWindowNamesItsTextLegendAndButton) {
    // This window takes no store, so no first start is needed before showing it.
    TBasics basics(reporter, nullptr);
    basics.show();
    QCoreApplication::processEvents();
    const auto elements = walkAccessibleTree(basics);
    expectAllNamed("Basics window", elements, 12);
    expectElements(elements,
                   {
                       {"Basics", QAccessible::Dialog, QStringLiteral("Tavrel Basics")},
                       {"Label3D2", QAccessible::StaticText, QStringLiteral("Tavrel Basics:")},
                       {"Memo1", QAccessible::EditableText, QStringLiteral("Help text")},
                       {"Panel1", QAccessible::Client, QStringLiteral("Legend")},
                       {"Label9", QAccessible::StaticText, QStringLiteral("07/23/1998 11:20:22AM")},
                       {"Label12", QAccessible::StaticText, QStringLiteral("unreachable")},
                       {"Label13", QAccessible::StaticText, QStringLiteral("unchecked")},
                       {"Label18", QAccessible::StaticText,
                        QStringLiteral("=   File not checked for date and time.")},
                       {"CloseBtn", QAccessible::Button, QStringLiteral("Close")},
                   });
    const AccessibleElement* memo = testing::findElement(elements, QStringLiteral("Memo1"));
    ASSERT_NE(memo, nullptr);
    // The memo has the role of an editable text, so the read-only state is what tells the user
    // that it cannot be changed.
    EXPECT_TRUE(memo->state.readOnly);
    // Only the opening words are compared, so the rest of the help text can change without
    // breaking this test.
    EXPECT_TRUE(memo->value.startsWith(QStringLiteral("The purpose of Tavrel")));
    // This legend entry shows how an unchecked file looks, and it is drawn by a disabled label.
    // The disabled state is therefore intended.
    EXPECT_TRUE(testing::findElement(elements, QStringLiteral("Label13"))->state.disabled);
}

TEST_F(DialogAccessibilityTest, TheAboutWindowNamesItsTitleVersionAndButton) {
    TAbout about(reporter, nullptr);
    about.show();
    QCoreApplication::processEvents();
    const auto elements = walkAccessibleTree(about);
    // The minimum is small because the window holds little more than the elements listed below.
    expectAllNamed("About window", elements, 3);
    expectElements(elements, {
                                 {"About", QAccessible::Dialog, QStringLiteral("About")},
                                 {"Label3D2", QAccessible::StaticText, QStringLiteral("Tavrel")},
                                 {"Label3D3", QAccessible::StaticText, QStringLiteral("v1.5")},
                                 {"CloseBtn", QAccessible::Button, QStringLiteral("Close")},
                             });
}

}  // namespace
}  // namespace tavrel
