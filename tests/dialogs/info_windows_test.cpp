/*
 * Tests the two fixed information windows, Basics and About, through the widgets they build. What
 * both must do, such as closing, ignoring Escape, refusing Tab focus and scrolling when small,
 * runs in loops over a table of window kinds; what belongs to one window has a test of its own.
 * Each window is made with a reporter that the fixture owns, and the fixture checks after each
 * test that nothing was reported. Widgets are found by object name, so those names are part of
 * what the tests rely on. Tests of focus or final layout first show the window and let the event
 * loop run.
 */
#include <cstdlib>
#include <functional>
#include <memory>

#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "colors/stored_color.h"
#include "dialogs/about_window.h"
#include "dialogs/basics_window.h"
#include "settings/settings_store.h"
#include "tests/dialogs/recording_reporter.h"
#include "tests/fixtures/fake_platform.h"
#include "widgets/label3d.h"
#include "widgets/system_colors.h"
#include "widgets/transparent_button.h"

namespace tavrel {
namespace {

using ::testing::ElementsAre;
using testing::RecordingReporter;

// One row for the loops: how to build a window, and the title and size it must come up with. The
// name serves only to tell the kinds apart in failure messages.
struct WindowKind {
    const char* name;
    // Builds a new window on each call, so no test sees one that another has closed or resized.
    // The reporter is taken by reference and must outlive the window.
    std::function<std::unique_ptr<InfoWindow>(FailureReporter&)> make;
    const char* title;
    QSize clientSize;
};

// The title of Basics is two blanks and not an empty string; the comparison is exact, so trimming
// it would fail the test.
std::vector<WindowKind> kinds() {
    return {
        {"Basics",
         [](FailureReporter& reporter) { return std::make_unique<TBasics>(reporter, nullptr); },
         "  ", QSize(448, 325)},
        {"About",
         [](FailureReporter& reporter) { return std::make_unique<TAbout>(reporter, nullptr); },
         "About", QSize(248, 209)},
    };
}

// Unlike the dialog tests, this fixture holds no store: the windows need only a reporter.
class InfoWindowTest : public ::testing::Test {
protected:
    // Declared first: it outlives the dialogs the test makes.
    RecordingReporter reporter;

    void SetUp() override { reporter.takeFailures(); }
    void TearDown() override { EXPECT_THAT(reporter.takeFailures(), ElementsAre()); }
};

TEST_F(InfoWindowTest, TheCloseButtonClosesAndNothingIsReadOrWritten) {
    for (const WindowKind& kind : kinds()) {
        testing::MemoryRegistry registry;
        SettingsStore store(registry);
        std::unique_ptr<InfoWindow> window = kind.make(reporter);
        window->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(window->windowTitle(), QString::fromLatin1(kind.title)) << kind.name;
        EXPECT_EQ(window->size(), kind.clientSize) << kind.name;

        auto* close = window->findChild<TransparentButton*>(QStringLiteral("CloseBtn"));
        ASSERT_NE(close, nullptr) << kind.name;
        EXPECT_EQ(close->toolTip(), QStringLiteral("Close"));
        EXPECT_TRUE(close->hasPicture());
        // The point is given explicitly; in the About window, whose button is 32 by 33 pixels,
        // (16, 16) is its middle.
        QTest::mouseClick(close, Qt::LeftButton, {}, QPoint(16, 16));
        EXPECT_FALSE(window->isVisible()) << kind.name;
        EXPECT_EQ(registry.openings(), 0) << kind.name;
        EXPECT_TRUE(registry.writeLog().empty()) << kind.name;
    }
}

TEST_F(InfoWindowTest, ClosingByTheFrameClosesLikeTheButton) {
    for (const WindowKind& kind : kinds()) {
        std::unique_ptr<InfoWindow> window = kind.make(reporter);
        window->show();
        // close() returns true only if the window accepted the close, so this would catch a close
        // handler that refuses, even before visibility is looked at.
        EXPECT_TRUE(window->close()) << kind.name;
        EXPECT_FALSE(window->isVisible()) << kind.name;
    }
}

TEST_F(InfoWindowTest, EscapeDoesNotClose) {
    for (const WindowKind& kind : kinds()) {
        std::unique_ptr<InfoWindow> window = kind.make(reporter);
        window->show();
        QTest::keyClick(window.get(), Qt::Key_Escape);
        // QDialog turns Escape into a call of reject(), which normally hides the dialog. Calling
        // it directly as well covers the case where the key press is swallowed before it gets that
        // far.
        window->reject();
        EXPECT_TRUE(window->isVisible()) << kind.name;
    }
}

TEST_F(InfoWindowTest, NoElementTakesTheFocusByTab) {
    for (const WindowKind& kind : kinds()) {
        std::unique_ptr<InfoWindow> window = kind.make(reporter);
        for (QWidget* child : window->findChildren<QWidget*>()) {
            // Tests the Tab bit alone, so a child may still accept focus by click, as the help
            // text does. Qt::StrongFocus and Qt::WheelFocus contain this bit and would fail here.
            EXPECT_FALSE(child->focusPolicy() & Qt::TabFocus)
                << kind.name << ": " << child->metaObject()->className() << " "
                << child->objectName().toStdString();
        }
    }
}

TEST_F(InfoWindowTest, TheHelpTextIsReadOnlyWrappedAndTakesTheFocusByClick) {
    TBasics basics(reporter, nullptr);
    basics.show();
    basics.activateWindow();
    // The application has a focus widget only while one of its windows is active, so the focus
    // check at the end would fail without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&basics));
    auto* memo = basics.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->geometry(), QRect(11, 33, 429, 129));
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    const QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
    // Stops the test on a wrong count, because the checks below index the list up to 8.
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(
        lines[0],
        QStringLiteral(
            "The purpose of Tavrel is to compare file Dates and Sizes at multiple locations "));
    EXPECT_EQ(lines[1], QStringLiteral("with ease.  The application supports any supported "
                                       "directory/file location syntax that "));
    EXPECT_EQ(lines[3], QString());
    EXPECT_EQ(lines[5], QStringLiteral("\\\\server\\volume\\directory1\\directory2\\filename.ext"));
    EXPECT_EQ(lines[8], QStringLiteral("c:\\directory\\The File Name.ext"));

    // Read-only must hold against real key events, not just as a property; the whole text is
    // compared again, line by line.
    QTest::keyClicks(memo, QStringLiteral("xyz"));
    EXPECT_EQ(memo->toPlainText().split(QLatin1Char('\n')), lines) << "typing changes nothing";

    // In a scroll area the viewport child receives the mouse events, so the click is sent there,
    // while the focus is expected on the text box itself.
    QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(QApplication::focusWidget(), memo);
}

// Every line of the help text shows whole, on a line of its own, inside the box.
TEST_F(InfoWindowTest, EveryLineOfTheHelpTextShowsInTheBox) {
    TBasics basics(reporter, nullptr);
    basics.show();
    QCoreApplication::processEvents();
    auto* memo = basics.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    ASSERT_NE(memo, nullptr);
    const QTextDocument* document = memo->document();
    ASSERT_EQ(document->blockCount(), 9);
    // Each line of the text is one block of the document. A block laid out on more than one line
    // has been wrapped, which would push the last lines out of a box that has no scroll bars.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        ASSERT_NE(block.layout(), nullptr);
        EXPECT_EQ(block.layout()->lineCount(), 1) << "wrapped: " << block.text().toStdString();
    }
    QTextCursor end(memo->document());
    end.movePosition(QTextCursor::End);
    // cursorRect() is given in viewport coordinates, so the bottom of the caret after the last
    // character can be compared directly with the height of the viewport.
    EXPECT_LE(memo->cursorRect(end).bottom(), memo->viewport()->height())
        << "the last line is cut off";
    EXPECT_EQ(memo->verticalScrollBar()->maximum(), 0) << "the text would need scrolling";
}

TEST_F(InfoWindowTest, TheLegendHasFixedSamplesAlignedOnTwoEdges) {
    TBasics basics(reporter, nullptr);
    auto* panel = basics.findChild<QWidget*>(QStringLiteral("Panel1"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->geometry(), QRect(11, 175, 429, 107));
    // One line of the legend: a sample label and the label explaining it, both at the same height.
    // The background is compared only for opaque samples, so the 0 in the other rows has no
    // meaning.
    struct Sample {
        const char* sample;
        const char* text;
        ColorValue color;
        bool opaque;
        ColorValue background;
        bool enabled;
        const char* explanation;
        int top;
        int left;  // where the layout has the sample begin, for its own font
    };
    const ColorValue black = rgbColorValue(0, 0, 0);
    const ColorValue red = rgbColorValue(255, 0, 0);
    const ColorValue yellow = rgbColorValue(255, 255, 0);
    const ColorValue face = systemColorValue(SystemColor::BtnFace);
    // The rows are 20 pixels apart, from 5 to 85, measured inside the panel's edge. Samples share
    // their right edge and explanations their left one, so only the start of a sample varies with
    // its text. QRect::right() is the last pixel inside, hence the 1 added before comparing.
    for (const Sample& s : {
             Sample{"Label9", "07/23/1998 11:20:22AM", black, false, 0, true, "Label14", 5, 4},
             Sample{"Label10", "07/23/1998 11:20:22AM", black, true, yellow, true, "Label15", 25,
                    4},
             Sample{"Label11", "cannot access file", red, false, 0, true, "Label16", 45, 30},
             Sample{"Label12", "unreachable", red, false, 0, true, "Label17", 65, 59},
             Sample{"Label13", "unchecked", black, true, face, false, "Label18", 85, 66},
         }) {
        auto* sample = panel->findChild<Label3D*>(QString::fromLatin1(s.sample));
        auto* explanation = panel->findChild<Label3D*>(QString::fromLatin1(s.explanation));
        ASSERT_NE(sample, nullptr) << s.sample;
        ASSERT_NE(explanation, nullptr) << s.explanation;
        EXPECT_EQ(sample->text(), QString::fromLatin1(s.text));
        EXPECT_EQ(storedColor(sample->textColor()), s.color) << s.sample;
        EXPECT_EQ(sample->isOpaque(), s.opaque) << s.sample;
        if (s.opaque) {
            EXPECT_EQ(storedColor(sample->backgroundColor()), s.background) << s.sample;
        }
        EXPECT_EQ(sample->isEnabled(), s.enabled) << s.sample;
        // Inside the panel's 2-pixel client edge: samples end at 119, explanations start at 130.
        EXPECT_EQ(sample->geometry().right() + 1, 2 + 119) << s.sample;
        EXPECT_EQ(sample->y(), 2 + s.top);
        // Where the layout has it, give or take a pixel of glyph widths and the pixel of
        // the embossed copy, and clear of the panel's bevel line and its 2-pixel border.
        EXPECT_LE(std::abs(sample->x() - (2 + s.left)), 2) << s.sample << " at " << sample->x();
        EXPECT_GE(sample->x() - 2, 3) << s.sample << " touches the bevel";
        EXPECT_EQ(explanation->pos(), QPoint(2 + 130, 2 + s.top)) << s.explanation;
        EXPECT_TRUE(explanation->text().startsWith(QStringLiteral("=   "))) << s.explanation;
        EXPECT_EQ(storedColor(explanation->textColor()), black);
        EXPECT_TRUE(explanation->font().bold());
    }
}

TEST_F(InfoWindowTest, AboutShowsTheTitleCentredAndTheRedVersion) {
    TAbout about(reporter, nullptr);
    auto* title = about.findChild<Label3D*>(QStringLiteral("Label3D2"));
    auto* version = about.findChild<Label3D*>(QStringLiteral("Label3D3"));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Tavrel"));
    EXPECT_EQ(title->style(), Label3D::Style::RaisedHeavy);
    EXPECT_EQ(storedColor(title->textColor()), rgbColorValue(0, 0, 128));
    EXPECT_EQ(title->y(), 7);
    EXPECT_EQ(title->height(), 33);
    // The centre of the 248-pixel window is 124, and 123 to 125 is accepted, because the width of
    // the label depends on the font and the centre of a rectangle is rounded to a whole pixel.
    EXPECT_LE(std::abs(title->geometry().center().x() - 248 / 2), 1);
    EXPECT_EQ(version->text(), QStringLiteral("v1.5"));
    EXPECT_EQ(version->geometry(), QRect(193, 28, 36, 24));
    EXPECT_EQ(storedColor(version->textColor()), rgbColorValue(255, 0, 0));
    EXPECT_TRUE(version->font().italic());
    EXPECT_TRUE(version->font().bold());
    EXPECT_EQ(about.findChild<QWidget*>(QStringLiteral("CloseBtn"))->geometry(),
              QRect(210, 174, 32, 33));
}

// The content keeps its size and place while the window changes around it. The position of the
// close button, mapped to window coordinates, serves as the probe.
TEST_F(InfoWindowTest, SmallerThanTheContentItScrollsLargerItStays) {
    for (const WindowKind& kind : kinds()) {
        std::unique_ptr<InfoWindow> window = kind.make(reporter);
        window->show();
        QCoreApplication::processEvents();
        auto* area = window->findChild<QScrollArea*>(QStringLiteral("ScrollArea"));
        ASSERT_NE(area, nullptr);
        auto* close = window->findChild<QWidget*>(QStringLiteral("CloseBtn"));
        // Taken at the original size, before any resizing; both later comparisons refer to it.
        const QPoint closeAt = close->mapTo(window.get(), QPoint());

        window->resize(kind.clientSize + QSize(200, 150));
        // A resize reaches the scroll area through events, so the test waits for the new size.
        // Basics goes from 448 by 325 to 648 by 475, and the content must neither move nor grow
        // scroll bars.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return area->size() == kind.clientSize + QSize(200, 150);
        })) << kind.name;
        EXPECT_EQ(close->mapTo(window.get(), QPoint()), closeAt) << kind.name;
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible()) << kind.name;

        window->resize(kind.clientSize / 2);
        // The heights are odd, so halving rounds; using the same expression here as in the resize
        // keeps both sides equal.
        EXPECT_TRUE(QTest::qWaitFor([&] { return area->size() == kind.clientSize / 2; }))
            << kind.name;
        // The scroll bars come up once the area has laid out its children again.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return area->horizontalScrollBar()->isVisible() &&
                   area->verticalScrollBar()->isVisible();
        })) << kind.name;
        // Scrolled to the end, the button must stand higher in the window than before. This proves
        // that the bars move the content and do not merely appear.
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        EXPECT_LT(close->mapTo(window.get(), QPoint()).y(), closeAt.y()) << kind.name;
    }
}

}  // namespace
}  // namespace tavrel
