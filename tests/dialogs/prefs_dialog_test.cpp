/*
 * Exercises the TPrefs dialog on an in-memory registry: what a showing reads and stores, what each
 * control stores at once, what waits for the close, and what happens when the registry refuses.
 * The usual order is firstStart() to fill the registry, a change to single values, then open(),
 * which shows the dialog and lets the event loop run its load. The write log lists the stored
 * names in order, so tests clear it just before the step they measure. Reported failures have to
 * be taken by the test, or TearDown fails.
 */
#include "dialogs/prefs_dialog.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dialogs/prefs_layout.h"
#include "settings/setting_values.h"
#include "tests/dialogs/recording_reporter.h"
#include "tests/fixtures/memory_registry.h"
#include "widgets/color_list.h"
#include "widgets/label3d.h"
#include "widgets/led_switch.h"
#include "widgets/transparent_button.h"

namespace tavrel {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::MemoryRegistry;
using testing::RecordingReporter;

// These names also serve for the row switches, whose values are called the same with "Bar" added.
std::vector<std::string> pathNames() {
    std::vector<std::string> names;
    for (int n = 1; n <= 10; ++n) {
        names.push_back("UNC" + std::to_string(n));
    }
    return names;
}

// What the close routine stores, in order: the height, then the ten paths.
std::vector<std::string> closeWriteNames() {
    // Eleven names in all, which is also the number of openings a full close makes.
    std::vector<std::string> names = {"WindowSize"};
    for (const std::string& name : pathNames()) {
        names.push_back(name);
    }
    return names;
}

// The path a slot has after a first start, without a backslash at the end; the close adds that, so
// tests that look after a close append it. Slot 10 points to a workstation and its c folder, slot
// 7 to crsdata, and the others to prod\prgdata on their server.
std::string startupPath(int slot) {
    if (slot == 10) {
        return "\\\\" + defaultWorkstationName() + "\\c\\prod\\prgdata";
    }
    return "\\\\" + defaultServerName(slot) +
           (slot == 7 ? "\\SYS\\crsdata" : "\\SYS\\prod\\prgdata");
}

class PrefsDialogTest : public ::testing::Test {
protected:
    // Declared first: it outlives the dialogs the test makes.
    RecordingReporter reporter;

    // Starts the test with an empty record, so that TearDown reports what this test left and
    // nothing older.
    void SetUp() override { reporter.takeFailures(); }
    void TearDown() override {
        // The dialog goes first, so that failures it reports while being destroyed are still
        // counted.
        dialog.reset();
        EXPECT_THAT(reporter.takeFailures(), ElementsAre()) << "failures left unchecked";
    }

    // The store as the program's first start leaves it.
    void firstStart() {
        store.activationBookkeeping();
        // Drops the writes of the first start, so that the log begins with what the dialog does.
        registry.clearWriteLog();
    }

    // A fresh dialog, shown; its load runs from the event loop.
    void open() {
        // When an earlier dialog is still held, the new one is built first and the old one is
        // destroyed by the assignment.
        dialog = std::make_unique<TPrefs>(store, reporter, nullptr);
        dialog->show();
        QCoreApplication::processEvents();
    }

    std::vector<std::string> failures() { return reporter.takeFailures(); }

    QLineEdit* edit(const QString& name) const {
        auto* found = dialog->findChild<QLineEdit*>(name);
        // Not fatal, because an ASSERT cannot be used in a function that returns a value. A
        // missing box is recorded here, and the caller still receives the null pointer.
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    ColorList* list(const QString& name) const { return dialog->findChild<ColorList*>(name); }
    LedSwitch* led(const QString& name) const { return dialog->findChild<LedSwitch*>(name); }
    LedSwitch* rowSwitch(int number) const { return led(QStringLiteral("ALedUNC%1").arg(number)); }
    QLineEdit* pathEdit(int number) const { return edit(QStringLiteral("UNCEdit%1").arg(number)); }
    QString appExec() const {
        return dialog->findChild<Label3D*>(QStringLiteral("AppExec"))->text();
    }

    // The point (8, 8) is the middle of a switch, which is 16 pixels wide and high, and it also
    // lies inside the close button.
    void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(8, 8)); }

    // The order matters: the store refers to the registry and the dialog to the store, and members
    // are destroyed in reverse, so the dialog goes before what it uses.
    MemoryRegistry registry;
    SettingsStore store{registry};
    std::unique_ptr<TPrefs> dialog;
};

TEST_F(PrefsDialogTest, FirstOpeningAfterAFirstStartShowsTheStartupDefaults) {
    firstStart();
    // The first start has already opened the registry, so the openings of the dialog are counted
    // from here.
    const int openingsBefore = registry.openings();
    open();

    EXPECT_EQ(edit(QStringLiteral("FileEdit1"))->text(), QStringLiteral("\\pstudent.dbf"));
    EXPECT_EQ(edit(QStringLiteral("FileEdit2"))->text(), QStringLiteral("\\student.dbf"));
    EXPECT_EQ(edit(QStringLiteral("FileEdit3"))->text(), QStringLiteral("\\cstatus.dbf"));
    for (int n = 1; n <= 10; ++n) {
        EXPECT_EQ(pathEdit(n)->text().toStdString(), startupPath(n)) << n;
        EXPECT_TRUE(rowSwitch(n)->value()) << n;
    }
    EXPECT_EQ(list(QStringLiteral("ColorOldEdit"))->currentIndex(), 3);
    EXPECT_EQ(list(QStringLiteral("ColorDefaultEdit"))->currentIndex(), 12);
    EXPECT_EQ(list(QStringLiteral("ColorHeadingEdit"))->currentIndex(), 8);
    EXPECT_EQ(list(QStringLiteral("ColorWarningEdit"))->currentIndex(), 9);
    EXPECT_TRUE(led(QStringLiteral("ALed3DHeading"))->value());
    EXPECT_EQ(edit(QStringLiteral("DaysOldEdit"))->text(), QStringLiteral(" 2"));
    EXPECT_EQ(appExec(), QStringLiteral("Application executed 1 times."));

    EXPECT_EQ(dialog->settings().launchCount, "1");
    EXPECT_EQ(dialog->settings().daysTooOld, 2);
    // The height with all ten rows shown. Each row accounts for 34 of it, as the switch tests
    // below work out.
    EXPECT_EQ(dialog->settings().windowSize, 342);
    EXPECT_EQ(dialog->settings().colorHeading, "clSilver");
    EXPECT_EQ(dialog->settings().heading3D, "True");

    // Filling the boxes stores the file names and the threshold again, each in its own
    // opening, with their own values; filling the path boxes and the lists stores nothing.
    EXPECT_THAT(registry.writeLog(),
                ElementsAre("FileName", "FileName2", "FileName3", "NumDayTooOld"));
    // An entry of the log carries its value as text or as a number, depending on its kind: the
    // first is a file name, the fourth the threshold.
    EXPECT_EQ(registry.writes().at(0).text, "\\pstudent.dbf");
    EXPECT_EQ(registry.writes().at(3).number, 2);
    EXPECT_EQ(registry.openings() - openingsBefore, 1 + 4);  // the load, four stores
}

TEST_F(PrefsDialogTest, MissingFileNameWritesTheDialogFallbackDefaultsThenShowsThem) {
    firstStart();
    // The missing file name is what makes the load write the fallback set. The two numbers are
    // given unusual values to show which of them that set replaces: the launch count goes from 5
    // back to 1, the height stays 200.
    registry.remove("FileName");
    registry.putNumber("WindowSize", 200);
    registry.putNumber("Launched", 5);
    open();

    // The expected log has 34 entries: the count and three file names, ten paths, five colour
    // settings and the threshold, ten row values, and then four stores from filling the boxes.
    std::vector<std::string> expected = {"Launched", "FileName", "FileName2", "FileName3"};
    for (const std::string& name : pathNames()) {
        expected.push_back(name);
    }
    for (const char* name : {"ColorOld", "ColorDefault", "ColorHeading", "ColorWarning",
                             "ColorHeading3D", "NumDayTooOld"}) {
        expected.emplace_back(name);
    }
    for (const std::string& name : pathNames()) {
        expected.push_back(name + "Bar");
    }
    // The fallback set, then the load's own stores of the file names and the threshold.
    for (const char* name : {"FileName", "FileName2", "FileName3", "NumDayTooOld"}) {
        expected.emplace_back(name);
    }
    EXPECT_THAT(registry.writeLog(), ElementsAreArray(expected));

    // The fallback set differs from the first start, which puts this list on Silver at position 8.
    // The server name of slot 8 differs as well.
    EXPECT_EQ(list(QStringLiteral("ColorHeadingEdit"))->currentIndex(), 9);  // Red
    EXPECT_EQ(pathEdit(8)->text().toStdString(),
              "\\\\" + defaultDialogServerNameOfSlot8() + "\\SYS\\prod\\prgdata");
    EXPECT_EQ(appExec(), QStringLiteral("Application executed 1 times."));
    EXPECT_EQ(dialog->settings().windowSize, 200);  // read as it was stored

    dialog->close();
    // The close stores the height it loaded, so the unusual value survives the whole round.
    EXPECT_EQ(registry.number("WindowSize"), 200);
}

TEST_F(PrefsDialogTest, ColourListsStandWhereColorNumPutsTheStoredNames) {
    struct Case {
        const char* stored;
        int position;
    };
    // A stored name must match exactly, including case: "clOlive" gives 3 but "clolive" gives 1.
    // Position 1 is also where unknown names, number forms and the empty text end up.
    for (const Case& c :
         {Case{"clOlive", 3}, Case{"clolive", 1}, Case{"clBtnFace", 1}, Case{"$00008080", 1},
          Case{"", 1}, Case{"clBlack", 0}, Case{"clWhite", 15}}) {
        firstStart();
        registry.putString("ColorOld", c.stored);
        open();
        EXPECT_EQ(list(QStringLiteral("ColorOldEdit"))->currentIndex(), c.position) << c.stored;
        // Showing position 1 for an unknown name must not replace that name in the registry.
        EXPECT_EQ(registry.string("ColorOld"), c.stored) << "changes only when the user chooses";
        dialog.reset();
    }
}

TEST_F(PrefsDialogTest, ChoosingAColourStoresItsName) {
    struct Case {
        const char* list;
        const char* value;
        int from;  // the position after the first start
    };
    // Every round uses a different list, so a colour chosen in one round does not move the
    // starting position of the next.
    for (const Case& c :
         {Case{"ColorOldEdit", "ColorOld", 3}, Case{"ColorDefaultEdit", "ColorDefault", 12},
          Case{"ColorHeadingEdit", "ColorHeading", 8},
          Case{"ColorWarningEdit", "ColorWarning", 9}}) {
        firstStart();
        open();
        // The load has already stored the file names and the threshold; without clearing, those
        // would show up in the comparison below.
        registry.clearWriteLog();
        ColorList* colors = list(QString::fromLatin1(c.list));
        // One press of Down moves the list one entry, for example from 3 to 4, and stores at once.
        QTest::keyClick(colors, Qt::Key_Down);
        const int chosen = c.from + 1;
        ASSERT_EQ(colors->currentIndex(), chosen) << c.list;
        // The stored name is the caption shown in the list with "cl" in front.
        const std::string name = "cl" + colors->entries().at(chosen).caption.toStdString();
        EXPECT_EQ(registry.string(c.value), name) << c.list;
        EXPECT_THAT(registry.writeLog(), ElementsAre(c.value));
        dialog.reset();
    }
}

TEST_F(PrefsDialogTest, FileNameBoxesStoreEveryKeystroke) {
    firstStart();
    open();
    for (int n = 1; n <= 3; ++n) {
        // The first value has no number in its name; the other two are FileName2 and FileName3.
        const std::string value = n == 1 ? "FileName" : "FileName" + std::to_string(n);
        QLineEdit* box = edit(QStringLiteral("FileEdit%1").arg(n));
        box->clear();
        EXPECT_EQ(registry.string(value), "") << "clearing stores the empty text";
        registry.clearWriteLog();

        QTest::keyClicks(box, QStringLiteral("ab "));
        // Three keys give three writes, each with the text as it stood after that key.
        ASSERT_EQ(registry.writes().size(), 3U);
        EXPECT_EQ(registry.writes()[0].text, "a");
        EXPECT_EQ(registry.writes()[1].text, "ab");
        EXPECT_EQ(registry.writes()[2].text, "ab ") << "stored untrimmed";
        for (const auto& write : registry.writes()) {
            EXPECT_EQ(write.name, value);
        }
    }
}

TEST_F(PrefsDialogTest, DaysBoxStoresEachKeystrokeThatLeavesAnInteger) {
    struct Step {
        char typed;                          // 0 for a backspace
        std::optional<std::int32_t> stored;  // what the keystroke stores, if anything
        const char* failure;                 // what it reports, if anything
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // A leading space is accepted and a trailing one is not, so " 7" stores 7 while "7 " is
    // refused. A dollar sign starts a hexadecimal number, so "$A" stores 10. A lone space, minus
    // or dollar sign is no number yet and is reported, but it stays in the box, and the next key
    // can complete it.
    const std::vector<Case> cases = {
        {"space then 7", {{' ', {}, "' ' is not a valid integer value"}, {'7', 7, nullptr}}},
        {"minus then 1", {{'-', {}, "'-' is not a valid integer value"}, {'1', -1, nullptr}}},
        {"dollar then A", {{'$', {}, "'$' is not a valid integer value"}, {'A', 10, nullptr}}},
        {"7 then space",
         {{'7', 7, nullptr}, {' ', {}, "'7 ' is not a valid integer value"}, {0, 7, nullptr}}},
    };
    for (const Case& c : cases) {
        firstStart();
        open();
        QLineEdit* days = edit(QStringLiteral("DaysOldEdit"));
        // The registry lasts through all cases, so the starting value is read here and not assumed
        // to be 2. If it were missing, -999 would make the next comparison fail.
        std::int32_t lastStored = registry.number("NumDayTooOld").value_or(-999);
        EXPECT_EQ(days->text(), QStringLiteral(" %1").arg(lastStored));
        days->selectAll();  // the first keystroke replaces the loaded text
        for (const Step& step : c.steps) {
            registry.clearWriteLog();
            if (step.typed != 0) {
                QTest::keyClick(days, step.typed);
                // The character must appear in the box even when the text is refused: the box
                // reports, it does not filter.
                EXPECT_EQ(days->text().back(), QLatin1Char(step.typed)) << c.name;
            } else {
                QTest::keyClick(days, Qt::Key_Backspace);
            }
            if (step.stored) {
                EXPECT_THAT(registry.writeLog(), ElementsAre("NumDayTooOld")) << c.name;
                EXPECT_EQ(registry.number("NumDayTooOld"), *step.stored) << c.name;
                EXPECT_THAT(failures(), ElementsAre()) << c.name;
                lastStored = *step.stored;
            } else {
                EXPECT_THAT(registry.writeLog(), ElementsAre()) << c.name;
                EXPECT_THAT(failures(), ElementsAre(step.failure)) << c.name;
                // A refused text leaves the value of the last good keystroke in the registry.
                EXPECT_EQ(registry.number("NumDayTooOld"), lastStored) << c.name;
            }
        }
        dialog.reset();
    }
}

TEST_F(PrefsDialogTest, DaysBoxFailuresKeepTheLastStoredThreshold) {
    firstStart();
    open();
    QLineEdit* days = edit(QStringLiteral("DaysOldEdit"));
    // Deleting the loaded digit to type another number reports once, for the lone space.
    days->end(false);
    // The loaded text is " 2", so removing the digit leaves the space, which is not an integer.
    QTest::keyClick(days, Qt::Key_Backspace);
    EXPECT_THAT(failures(), ElementsAre("' ' is not a valid integer value"));
    EXPECT_EQ(days->text(), QStringLiteral(" "));
    EXPECT_EQ(registry.number("NumDayTooOld"), 2);
    // The first nine digits each leave a number that fits and is stored. The tenth makes
    // 2147483648, one more than the largest 32-bit integer, so there is a single failure and the
    // stored value remains 214748364.
    QTest::keyClicks(days, QStringLiteral("2147483648"));
    EXPECT_THAT(failures(), ElementsAre("' 2147483648' is not a valid integer value"));
    EXPECT_EQ(registry.number("NumDayTooOld"), 214748364);
}

TEST_F(PrefsDialogTest, RowSwitchesStandCrossedBesideTheirPathBoxes) {
    firstStart();
    open();
    // The switch level with each path box, and the value it writes.
    const std::vector<std::string> expected = {"UNC1Bar", "UNC2Bar", "UNC3Bar", "UNC4Bar",
                                               "UNC5Bar", "UNC6Bar", "UNC7Bar", "UNC10Bar",
                                               "UNC9Bar", "UNC8Bar"};
    for (int n = 1; n <= 10; ++n) {
        const QRect box = pathEdit(n)->geometry();
        // The switch is looked up by its place on the dialog and not by its name, because the
        // names of two switches do not match the rows they stand in.
        QWidget* beside = dialog->childAt(PrefsLayout::kSwitchLeft + 8, box.center().y());
        auto* ledBeside = qobject_cast<LedSwitch*>(beside);
        ASSERT_NE(ledBeside, nullptr) << n;
        registry.clearWriteLog();
        click(ledBeside);
        // Beside box 8 the click must store UNC10Bar, and beside box 10 UNC8Bar. Exactly one value
        // is written per click.
        EXPECT_THAT(registry.writeLog(), ElementsAre(expected[n - 1])) << n;
        EXPECT_EQ(registry.string(expected[n - 1]), "False");
        EXPECT_FALSE(ledBeside->value());
    }
    // The same crossing in coordinates: the switch named for row 10 stands higher than the one
    // named for row 8.
    EXPECT_EQ(led(QStringLiteral("ALedUNC10"))->geometry().top(), 243);
    EXPECT_EQ(led(QStringLiteral("ALedUNC8"))->geometry().top(), 300);
}

TEST_F(PrefsDialogTest, RowSwitchesMoveTheStoredHeightByOneRowEach) {
    firstStart();
    open();
    // Two clicks take one row away and bring it back, so the height ends where it began.
    click(rowSwitch(4));
    click(rowSwitch(4));
    EXPECT_EQ(registry.string("UNC4Bar"), "True");
    EXPECT_EQ(dialog->settings().windowSize, 342);
    EXPECT_TRUE(rowSwitch(4)->value());

    for (int n : {1, 8, 10}) {
        click(rowSwitch(n));
    }
    // Three rows of 34 each make 102, which leaves 240. The switch values are stored at once, but
    // the height is kept in the settings until the close.
    EXPECT_EQ(dialog->settings().windowSize, 342 - 102);
    EXPECT_EQ(registry.number("WindowSize"), 342) << "stored only at close";
    dialog->close();
    EXPECT_EQ(registry.number("WindowSize"), 240);

    // The next opening shows the switches as stored and carries the stored height.
    open();
    EXPECT_FALSE(rowSwitch(1)->value());
    EXPECT_FALSE(rowSwitch(8)->value());
    EXPECT_TRUE(rowSwitch(9)->value());
    EXPECT_EQ(dialog->settings().windowSize, 240);
    // Lighting row 1 again adds 34 to the stored 240, which gives the 274 checked after the close.
    click(rowSwitch(1));
    dialog->close();
    EXPECT_EQ(registry.number("WindowSize"), 274);
}

TEST_F(PrefsDialogTest, StoredRowValuesLightOnlyAnExactTrue) {
    firstStart();
    // Differs from "True" in case alone and counts as off.
    registry.putString("UNC3Bar", "true");
    registry.putString("UNC5Bar", "False");
    open();
    EXPECT_FALSE(rowSwitch(3)->value());
    EXPECT_FALSE(rowSwitch(5)->value());
    EXPECT_TRUE(rowSwitch(4)->value());
}

TEST_F(PrefsDialogTest, HeadingSwitchIsOutOnlyForAnExactFalseAndStoresItsText) {
    struct Case {
        const char* stored;
        bool lit;
    };
    // The heading switch works the other way round from the row switches: everything except an
    // exact "False" lights it, even the empty text.
    for (const Case& c :
         {Case{"True", true}, Case{"true", true}, Case{"", true}, Case{"False", false}}) {
        firstStart();
        registry.putString("ColorHeading3D", c.stored);
        open();
        LedSwitch* heading = led(QStringLiteral("ALed3DHeading"));
        EXPECT_EQ(heading->value(), c.lit) << c.stored;
        click(heading);
        EXPECT_EQ(heading->value(), !c.lit);
        // A click stores the opposite of what the switch showed, in the standard spelling. A
        // stored "true" becomes "False" with the first click and "True" with the second, so the
        // odd spelling does not come back.
        EXPECT_EQ(registry.string("ColorHeading3D"), c.lit ? "False" : "True");
        click(heading);
        EXPECT_EQ(registry.string("ColorHeading3D"), c.lit ? "True" : "False");
        dialog.reset();
    }
}

TEST(PrefsAddSlash, AddsABackslashUnlessTheLastCharacterIsOne) {
    struct Case {
        const char* text;
        const char* result;
    };
    // Only a backslash counts as the ending. A forward slash or a trailing space gets one added
    // after it, and the empty text becomes a single backslash.
    for (const Case& c : {Case{"\\\\server\\vol", "\\\\server\\vol\\"}, Case{"", "\\"},
                          Case{"c:\\data\\", "c:\\data\\"}, Case{"srv/vol:dir/", "srv/vol:dir/\\"},
                          Case{"c:\\data ", "c:\\data \\"}, Case{"\\", "\\"}}) {
        EXPECT_EQ(TPrefs::AddSlash(c.text), c.result) << c.text;
    }
}

TEST_F(PrefsDialogTest, CloseStoresTheHeightAndThePathsWithTheirBackslashes) {
    firstStart();
    open();
    registry.clearWriteLog();
    pathEdit(1)->setText(QStringLiteral("\\\\server\\vol"));
    pathEdit(2)->clear();
    pathEdit(3)->setText(QStringLiteral("c:\\data\\"));
    // Paths differ from file names here: they wait for the close, while a file name is stored at
    // each keystroke.
    EXPECT_THAT(registry.writeLog(), ElementsAre()) << "typing a path stores nothing";
    const int openingsBefore = registry.openings();

    click(dialog->findChild<TransparentButton*>(QStringLiteral("CloseBtn")));
    EXPECT_FALSE(dialog->isVisible());

    EXPECT_THAT(registry.writeLog(), ElementsAreArray(closeWriteNames()));
    // One opening for the height and one for each of the ten paths.
    EXPECT_EQ(registry.openings() - openingsBefore, 11);
    EXPECT_EQ(registry.number("WindowSize"), 342);
    EXPECT_EQ(registry.string("UNC1"), "\\\\server\\vol\\");
    // A cleared box is stored as a lone backslash and not as empty text, and the next showing
    // displays it like that.
    EXPECT_EQ(registry.string("UNC2"), "\\");
    EXPECT_EQ(registry.string("UNC3"), "c:\\data\\");
    EXPECT_EQ(registry.string("UNC4"), startupPath(4) + "\\");
    // The backslash is put into the box as well, not just into the stored value.
    EXPECT_EQ(pathEdit(1)->text(), QStringLiteral("\\\\server\\vol\\"));

    open();
    EXPECT_EQ(pathEdit(1)->text(), QStringLiteral("\\\\server\\vol\\"));
    EXPECT_EQ(pathEdit(2)->text(), QStringLiteral("\\"));
    EXPECT_EQ(pathEdit(3)->text(), QStringLiteral("c:\\data\\"));
}

TEST(PrefsDialogClose, TheCloseBoxStoresWhatTheCloseButtonStores) {
    std::vector<std::vector<MemoryRegistry::Write>> closeWrites;
    RecordingReporter reporter;
    // Each way of closing runs on its own registry with the same preparations, so that any
    // difference in the writes comes from the way of closing.
    for (const bool byButton : {true, false}) {
        MemoryRegistry fresh;
        SettingsStore freshStore(fresh);
        freshStore.activationBookkeeping();
        TPrefs prefs(freshStore, reporter, nullptr);
        prefs.show();
        QCoreApplication::processEvents();
        prefs.findChild<QLineEdit*>(QStringLiteral("UNCEdit6"))->setText(QStringLiteral("x:/y"));
        QTest::mouseClick(prefs.findChild<LedSwitch*>(QStringLiteral("ALedUNC2")), Qt::LeftButton);
        // Leaves out the writes of the load and of the switch, so that the log holds the close
        // alone.
        fresh.clearWriteLog();
        if (byButton) {
            QTest::mouseClick(prefs.findChild<TransparentButton*>(QStringLiteral("CloseBtn")),
                              Qt::LeftButton);
        } else {
            prefs.close();
        }
        EXPECT_FALSE(prefs.isVisible());
        EXPECT_EQ(fresh.string("UNC6"), "x:/y\\");
        // One row was switched off, so the height is 342 - 34.
        EXPECT_EQ(fresh.number("WindowSize"), 308);
        // The writes are copied out because this registry ends with the round.
        closeWrites.push_back(fresh.writes());
    }
    EXPECT_THAT(reporter.takeFailures(), ElementsAre());
    ASSERT_EQ(closeWrites[0].size(), 11U);
    // The sizes must agree before the loop indexes both lists.
    ASSERT_EQ(closeWrites[0].size(), closeWrites[1].size());
    for (std::size_t i = 0; i < closeWrites[0].size(); ++i) {
        EXPECT_EQ(closeWrites[0][i].name, closeWrites[1][i].name);
        EXPECT_EQ(closeWrites[0][i].text, closeWrites[1][i].text);
        EXPECT_EQ(closeWrites[0][i].number, closeWrites[1][i].number);
    }
}

TEST_F(PrefsDialogTest, OpeningAndClosingWithoutTouchingAnything) {
    firstStart();
    open();
    dialog->close();
    // The log was not cleared after the opening, so it holds the four stores of the load followed
    // by the eleven of the close.
    std::vector<std::string> expected = {"FileName", "FileName2", "FileName3", "NumDayTooOld",
                                         "WindowSize"};
    for (const std::string& name : pathNames()) {
        expected.push_back(name);
    }
    EXPECT_THAT(registry.writeLog(), ElementsAreArray(expected));
    EXPECT_EQ(registry.string("FileName"), "\\pstudent.dbf");
    EXPECT_EQ(registry.number("NumDayTooOld"), 2);
    EXPECT_EQ(registry.number("WindowSize"), 342);
    // Showing the dialog does not count as another launch.
    EXPECT_EQ(registry.number("Launched"), 1);
    for (int n = 1; n <= 10; ++n) {
        // The one lasting change of an untouched round is the backslash that the close adds to
        // each path.
        EXPECT_EQ(registry.string("UNC" + std::to_string(n)), startupPath(n) + "\\");
    }
}

TEST_F(PrefsDialogTest, TheLoadRunsOncePerShowing) {
    firstStart();
    open();
    const int openings = registry.openings();
    QCoreApplication::processEvents();
    // Activating the window again must not start a second load, which would show up as further
    // openings.
    dialog->activateWindow();
    QCoreApplication::processEvents();
    EXPECT_EQ(registry.openings(), openings);

    // Shown again after being hidden by a close: loaded again.
    dialog->close();
    // Changed behind the dialog's back, so the new text can appear only if the second showing
    // really reads again.
    registry.putString("FileName", "\\other.dbf");
    dialog->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(edit(QStringLiteral("FileEdit1"))->text(), QStringLiteral("\\other.dbf"));
}

TEST_F(PrefsDialogTest, AStoreThatCannotBeOpenedLeavesTheFieldsAndClosesAtOnce) {
    // No first start comes before this, so the registry is empty as well as closed. The dialog
    // reports once and gives up the load.
    registry.refuseOpen(true);
    open();
    EXPECT_THAT(failures(), ElementsAre("Failed to set data for 'Launched'"));
    // The boxes still show the texts they were built with, here their own names.
    EXPECT_EQ(edit(QStringLiteral("FileEdit1"))->text(), QStringLiteral("FileEdit1"));
    EXPECT_EQ(pathEdit(4)->text(), QStringLiteral("UNCEdit4"));
    EXPECT_EQ(edit(QStringLiteral("DaysOldEdit"))->text(), QStringLiteral("#"));
    EXPECT_EQ(appExec(), QStringLiteral("Application executed"));

    // Nothing was loaded, so the close has nothing to store.
    const int openings = registry.openings();
    // Texts that were not loaded must not be stored as if they were paths, so the close does not
    // even open the registry.
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(registry.openings(), openings);
    EXPECT_THAT(failures(), ElementsAre());
}

TEST_F(PrefsDialogTest, AStoreThatRefusesEveryWriteCancelsOneCloseThenLetsTheDialogGo) {
    firstStart();
    // Set after the first start, which needs its own writes. The load can then read everything and
    // fails at its first store, the file name, with one report and no attempt at the rest.
    registry.refuseWrites(true);
    open();
    EXPECT_THAT(failures(), ElementsAre("Failed to set data for 'FileName'"));

    dialog->close();
    // The height is the first value a close stores, so that is where this attempt stops.
    EXPECT_THAT(failures(), ElementsAre("Failed to set data for 'WindowSize'"));
    EXPECT_TRUE(dialog->isVisible()) << "the first failing close is cancelled";

    // The same failure now lets the dialog go. Otherwise a user whose registry refuses writes
    // could not close it at all.
    dialog->close();
    EXPECT_THAT(failures(), ElementsAre("Failed to set data for 'WindowSize'"));
    EXPECT_FALSE(dialog->isVisible()) << "the second one closes after its report";
}

TEST_F(PrefsDialogTest, ACloseFailureCancelsTheCloseAndTheNextAttemptRunsItAllAgain) {
    firstStart();
    open();
    pathEdit(7)->setText(QStringLiteral("c:\\seven"));
    // A refusal in the middle of the sequence shows both what was stored before it and what was
    // left undone after it.
    registry.refuseWritesOf("UNC5");
    registry.clearWriteLog();

    dialog->close();
    EXPECT_THAT(failures(), ElementsAre("Failed to set data for 'UNC5'"));
    EXPECT_TRUE(dialog->isVisible());
    // The height and the first four paths stay stored; nothing is taken back when a later write
    // fails.
    EXPECT_THAT(registry.writeLog(), ElementsAre("WindowSize", "UNC1", "UNC2", "UNC3", "UNC4"));
    EXPECT_EQ(registry.string("UNC7"), startupPath(7)) << "not stored after the failure";
    // Box 9 comes after the failing path and still has its backslash, so the boxes are all
    // completed before the storing starts.
    EXPECT_EQ(pathEdit(9)->text().toStdString(), startupPath(9) + "\\") << "boxes keep their slash";

    registry.allowWritesOf("UNC5");
    registry.clearWriteLog();
    click(dialog->findChild<TransparentButton*>(QStringLiteral("CloseBtn")));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_THAT(registry.writeLog(), ElementsAreArray(closeWriteNames()));
    EXPECT_EQ(registry.string("UNC7"), "c:\\seven\\");
    // The box already ended in a backslash from the failed attempt, and adding one again changes
    // nothing.
    EXPECT_EQ(registry.string("UNC9"), startupPath(9) + "\\") << "one backslash, not two";
}

TEST_F(PrefsDialogTest, ALoadThatFailsPartWayStoresNoInitialTextsAndNoStaleHeight) {
    // An earlier opening read its height.
    firstStart();
    open();
    ASSERT_EQ(dialog->settings().windowSize, 342);
    dialog.reset();
    registry.putString("UNC2Bar", "False");
    // The height is read after the launch count and before the row values, so removing it stops
    // the load between the two.
    registry.remove("WindowSize");
    open();
    EXPECT_THAT(failures(), ElementsAre("Failed to get data for 'WindowSize'"));
    // Set while reading, before the failure: the count. After it: nothing.
    EXPECT_EQ(appExec(), QStringLiteral("Application executed 1 times."));
    EXPECT_TRUE(rowSwitch(2)->value()) << "read after the failure, so still lit";
    EXPECT_EQ(edit(QStringLiteral("FileEdit2"))->text(), QStringLiteral("FileEdit2"));
    EXPECT_EQ(pathEdit(1)->text(), QStringLiteral("UNCEdit1"));

    registry.clearWriteLog();
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
    // Neither the height nor the paths were loaded in this showing, so the close has nothing of
    // its own to store. It must not bring back the 342 that an earlier dialog had read.
    EXPECT_THAT(registry.writeLog(), ElementsAre());
    EXPECT_FALSE(registry.number("WindowSize").has_value());
    EXPECT_EQ(registry.string("UNC1"), startupPath(1));
}

TEST_F(PrefsDialogTest, ALoadThatFailsPartWayWhenShownAgainStoresNothingOfTheEarlierShowing) {
    // The same dialog shown, closed and shown again: the height and the paths its first
    // showing loaded are not this showing's to store.
    firstStart();
    open();
    ASSERT_EQ(dialog->settings().windowSize, 342);
    pathEdit(1)->setText(QStringLiteral("c:\\one"));
    dialog->close();
    ASSERT_FALSE(dialog->isVisible());
    ASSERT_EQ(registry.string("UNC1"), "c:\\one\\");
    ASSERT_EQ(registry.number("WindowSize"), 342);

    registry.remove("WindowSize");
    // A different path in the registry shows whether the close would overwrite it with what the
    // box kept from the first showing.
    registry.putString("UNC1", "c:\\changed meanwhile\\");
    // The dialog object is the same as before, so its boxes and settings still hold the earlier
    // values. The failed load must make them count as not loaded.
    dialog->show();
    QCoreApplication::processEvents();
    EXPECT_THAT(failures(), ElementsAre("Failed to get data for 'WindowSize'"));

    registry.clearWriteLog();
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_THAT(registry.writeLog(), ElementsAre());
    EXPECT_FALSE(registry.number("WindowSize").has_value());
    EXPECT_EQ(registry.string("UNC1"), "c:\\changed meanwhile\\");
}

TEST_F(PrefsDialogTest, ALoadThatFailsWhileFillingStoresTheHeightButNoPaths) {
    firstStart();
    // The load has finished reading when this fails: the first file box is filled and stored, the
    // second one fails, and the third file box and the path boxes keep their initial texts.
    registry.refuseWritesOf("FileName2");
    open();
    EXPECT_THAT(failures(), ElementsAre("Failed to set data for 'FileName2'"));
    EXPECT_EQ(edit(QStringLiteral("FileEdit1"))->text(), QStringLiteral("\\pstudent.dbf"));
    EXPECT_EQ(edit(QStringLiteral("FileEdit3"))->text(), QStringLiteral("FileEdit3"));
    EXPECT_EQ(pathEdit(1)->text(), QStringLiteral("UNCEdit1"));

    click(rowSwitch(3));
    registry.clearWriteLog();
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
    // The height was read before the failure, so the switch could change it from 342 to 308 and
    // the close stores it. The paths are left out, because their boxes were not filled.
    EXPECT_THAT(registry.writeLog(), ElementsAre("WindowSize"));
    EXPECT_EQ(registry.number("WindowSize"), 308);
    EXPECT_EQ(registry.string("UNC1"), startupPath(1));
}

TEST_F(PrefsDialogTest, EscapeDoesNotCloseTheDialog) {
    firstStart();
    open();
    // The key is sent to a box and to the dialog itself, since it may arrive either way.
    QTest::keyClick(edit(QStringLiteral("FileEdit1")), Qt::Key_Escape);
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(PrefsDialogTest, TabMovesThroughTheBoxesAndListsInOrder) {
    firstStart();
    open();
    dialog->activateWindow();
    // Keyboard focus exists only in an active window. Without this wait, focusWidget() could still
    // be null.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("FileEdit1"));

    QStringList order;
    // There are 18 stops: three file boxes, the days box, ten path boxes and four lists. Starting
    // from the first, 19 presses go once round and one further, which shows that the order closes
    // into a ring.
    for (int i = 0; i < 19; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    QStringList expected = {QStringLiteral("FileEdit2"), QStringLiteral("FileEdit3"),
                            QStringLiteral("DaysOldEdit")};
    for (int n = 1; n <= 10; ++n) {
        expected << QStringLiteral("UNCEdit%1").arg(n);
    }
    expected << QStringLiteral("ColorOldEdit") << QStringLiteral("ColorWarningEdit")
             << QStringLiteral("ColorDefaultEdit") << QStringLiteral("ColorHeadingEdit")
             << QStringLiteral("FileEdit1") << QStringLiteral("FileEdit2");
    EXPECT_EQ(order, expected);

    // Switches and the close button take no focus, and that is why they are missing from the order
    // above.
    for (LedSwitch* lamp : dialog->findChildren<LedSwitch*>()) {
        EXPECT_EQ(lamp->focusPolicy(), Qt::NoFocus);
    }
    EXPECT_EQ(dialog->findChild<TransparentButton*>(QStringLiteral("CloseBtn"))->focusPolicy(),
              Qt::NoFocus);
    dialog->close();
}

TEST_F(PrefsDialogTest, BuiltAsTheLayoutTableSays) {
    // Built but not shown, unlike in open(), so that everything below is the state before any
    // load.
    dialog = std::make_unique<TPrefs>(store, reporter, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("  "));
    EXPECT_EQ(dialog->size(), QSize(556, 399));
    EXPECT_EQ(dialog->objectName(), QStringLiteral("Prefs"));
    struct Expected {
        const char* name;
        QRect rect;
    };
    for (const Expected& e :
         {Expected{"Bevel6", QRect(6, 24, 544, 333)}, Expected{"Bevel1", QRect(279, 32, 262, 317)},
          Expected{"Label3D2", QRect(5, -7, 167, 33)},
          Expected{"FileEdit1", QRect(67, 40, 188, 21)},
          Expected{"FileEdit3", QRect(67, 97, 188, 21)},
          Expected{"DaysOldEdit", QRect(187, 321, 38, 21)},
          Expected{"UNCEdit1", QRect(330, 43, 188, 21)},
          Expected{"UNCEdit10", QRect(330, 298, 188, 21)},
          Expected{"ColorWarningEdit", QRect(91, 172, 164, 22)},
          Expected{"ColorHeadingEdit", QRect(91, 252, 164, 22)},
          Expected{"ALed3DHeading", QRect(112, 282, 16, 16)},
          Expected{"ALedUNC3", QRect(520, 103, 16, 16)},
          Expected{"CloseBtn", QRect(517, 361, 33, 33)}}) {
        auto* widget = dialog->findChild<QWidget*>(QString::fromLatin1(e.name));
        ASSERT_NE(widget, nullptr) << e.name;
        EXPECT_EQ(widget->geometry(), e.rect) << e.name;
    }
    for (const char* name : {"Label1", "Label4", "Label15", "Label21", "AppExec"}) {
        auto* label = dialog->findChild<Label3D*>(QString::fromLatin1(name));
        ASSERT_NE(label, nullptr) << name;
        // The size of a label depends on the font, so it is compared with its own hint and not
        // with fixed numbers.
        EXPECT_EQ(label->size(), label->sizeHint()) << name << " sizes to its text";
    }
    EXPECT_EQ(dialog->findChild<Label3D*>(QStringLiteral("Label15"))->pos(), QPoint(284, 300));
    EXPECT_EQ(dialog->findChild<Label3D*>(QStringLiteral("Label21"))->text().toStdString(),
              "Example:  \\\\" + defaultServerName(1) + "\\sys\\public\\");
    EXPECT_FALSE(dialog->findChild<Label3D*>(QStringLiteral("AppExec"))->isEnabled());
    EXPECT_EQ(dialog->findChild<TransparentButton*>(QStringLiteral("CloseBtn"))->toolTip(),
              QStringLiteral("Close"));
    for (int n = 1; n <= 10; ++n) {
        EXPECT_TRUE(rowSwitch(n)->value()) << "every switch starts lit";
    }
    // Reading belongs to the showing, so building a dialog must leave the registry alone.
    EXPECT_EQ(registry.openings(), 0) << "nothing is read before the showing";
}

// The path captions end where the layout has them end, a pixel before their boxes, so
// no caption touches its box.
TEST_F(PrefsDialogTest, PathCaptionsEndBeforeTheirBoxes) {
    firstStart();
    open();
    const QImage picture = dialog->grab().toImage();
    // The background colour. Every pixel of another colour counts as part of the caption's text.
    const QColor face = dialog->palette().color(QPalette::Window);
    for (const PrefsLayout::PathLine& line : PrefsLayout::kPathLines) {
        auto* caption = dialog->findChild<Label3D*>(QString::fromLatin1(line.labelName));
        ASSERT_NE(caption, nullptr) << line.labelName;
        EXPECT_LT(caption->geometry().right(), PrefsLayout::kPathEditLeft) << line.labelName;
        // Stays -1 when no such pixel is found, and the first check after the loops then fails, so
        // an empty caption cannot pass as a short one.
        int inkRight = -1;
        for (int y = caption->y(); y <= caption->geometry().bottom(); ++y) {
            for (int x = caption->x(); x < PrefsLayout::kPathEditLeft; ++x) {
                if (picture.pixelColor(x, y) != face) {
                    inkRight = std::max(inkRight, x);
                }
            }
        }
        EXPECT_GT(inkRight, caption->x()) << line.labelName << " shows its text";
        // The boxes start at x = 330, so the last coloured column may be 328 at most and column
        // 329 stays clear.
        EXPECT_LT(inkRight, PrefsLayout::kPathEditLeft - 1)
            << line.labelName << " leaves a clear column before its box";
    }
    dialog->close();
}

// The store as a user outside the writers' group has it: read, every write refused, and
// the reason told, as the SQLite store tells it.
class ReadingOnly final : public Registry {
public:
    explicit ReadingOnly(MemoryRegistry& inner) : m_inner(inner) {}
    // Passes straight through, so reads work and the refusals come from the registry behind it.
    // This class adds just the reason.
    std::unique_ptr<RegistryKey> openKey(std::string_view path) override {
        return m_inner.openKey(path);
    }
    const std::string& lastFailure() const override { return m_reason; }

private:
    // A reference only, so the registry must outlive this object.
    MemoryRegistry& m_inner;
    std::string m_reason = "/var/lib/tavrel/settings.db: the file may only be read";
};

TEST_F(PrefsDialogTest, AUserWhoMayOnlyReadOpensAndClosesItWithoutAnErrorAndIsToldWhyAChangeIsNot) {
    firstStart();
    // Writes are refused after the first start has filled the registry, so there is something to
    // read.
    registry.refuseWrites(true);
    ReadingOnly reading(registry);
    SettingsStore readerStore(reading, "Ask.");
    dialog = std::make_unique<TPrefs>(readerStore, reporter, nullptr);
    dialog->show();
    QCoreApplication::processEvents();
    // Loaded as stored: the boxes store their texts again, which changes nothing.
    EXPECT_EQ(pathEdit(1)->text().toStdString(), *registry.string("UNC1"));
    // The same refused writes make the plain store of the fixture report 'FileName'. Here the
    // values equal the stored ones, and the user is told nothing.
    EXPECT_THAT(failures(), ElementsAre());
    // Closed at the first attempt: the paths were left as they were loaded.
    dialog->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_THAT(failures(), ElementsAre());

    dialog->show();
    QCoreApplication::processEvents();
    // A real change this time. The paths before it are unchanged and raise no failure, so the
    // report names UNC2.
    pathEdit(2)->setText(QStringLiteral("/srv/elsewhere"));
    dialog->close();
    QCoreApplication::processEvents();
    // The report joins three parts: the failed value, the reason from the registry, which gets a
    // full stop, and the advice given to the store when it was built.
    EXPECT_THAT(failures(), ElementsAre("Failed to set data for 'UNC2'\n\n/var/lib/tavrel/"
                                        "settings.db: the file may only be read.\nAsk."));
    EXPECT_EQ(registry.string("UNC2"), Setting::locationPath(2).startupDefault);
    // The second attempt is refused as well, and the dialog closes after its report.
    dialog->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(failures().size(), 1u);
    EXPECT_FALSE(dialog->isVisible());
}

}  // namespace
}  // namespace tavrel
