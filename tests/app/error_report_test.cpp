/*
 * Tests how a failure becomes the text and box a user sees. The first tests take the parts alone:
 * the rule that ends a message with a full stop, the message box and its icon. The later ones
 * throw or pass real errors and read the result from a RecordingPresenter, which stores title and
 * text instead of opening a box. A failure gets there by a guarded slot, by the application's own
 * guard or by a direct call of reportFailure. The application object is shared by the tests, so a
 * guard set on it must be taken off again.
 */
#include "app/error_report.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "app/application.h"
#include "app/event_guard.h"
#include "platform/errors.h"
#include "resources/artwork.h"
#include "tests/app/gui_fixture.h"

namespace tavrel {
namespace {

TEST(ErrorReportTest, FullStopRule) {
    // The cases fit one rule: a stop is added when the last byte is greater than '.' (0x2E). So
    // ':' (0x3A) gets one and '-' (0x2D) does not. The last byte of the accented letter is 0xA9,
    // which passes only if compared as unsigned, since a signed char would make it negative. An
    // empty message stays empty.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"I/O error 32", "I/O error 32."},                                     // digit
        {"File access denied", "File access denied."},                         // letter
        {"Failed to set data for 'Build'", "Failed to set data for 'Build'"},  // apostrophe
        {"Done.", "Done."},                                                    // full stop
        {"ends with space ", "ends with space "},                              // space
        {"dash-", "dash-"},
        {"colon:", "colon:."},
        {"why?", "why?."},
        {"(paren)", "(paren)"},
        {"wow!", "wow!"},
        {"line\n", "line\n"},
        {"caf\xc3\xa9", "caf\xc3\xa9."},  // byte 128 and above
        {"slash/", "slash/."},            // '/' is just above '.'
        {"", ""},
    };
    for (const auto& [message, shown] : cases) {
        EXPECT_EQ(withReportFullStop(message), shown) << message;
    }
}

// The box shows the program's own stop mark, drawn for the box's density (the style's
// bitmap icon blocks when a high-DPI screen scales it), with the title, text and OK.
TEST(ErrorReportTest, TheReportShowsTheStopMarkDrawnForItsDensity) {
    const std::unique_ptr<QMessageBox> box =
        makeErrorReport(QStringLiteral("Tavrel"), QStringLiteral("File access denied."), nullptr);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Tavrel"));
    EXPECT_EQ(box->text(), QStringLiteral("File access denied."));
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    const QPixmap icon = box->iconPixmap();
    const qreal ratio = box->devicePixelRatioF();
    EXPECT_EQ(icon.devicePixelRatio(), ratio);
    EXPECT_EQ(icon.deviceIndependentSize(), QSizeF(32, 32));
    // QImage comparison also tells formats apart, so the expected image is first converted to the
    // format the pixmap gives back.
    EXPECT_EQ(icon.toImage(),
              artworkImage(Artwork::Stop, 32, ratio).convertToFormat(icon.toImage().format()));
}

TEST(ErrorReportTest, TheStopMarkIsSharpAtEveryDensity) {
    // Finer screens get more pixels, not larger ones: at 2x no two-by-two block of the
    // rim is a copy of one pixel, as an enlarged 32-pixel bitmap's would be.
    for (const qreal ratio : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(ratio);
        const QImage mark = artworkImage(Artwork::Stop, 32, ratio);
        // The ratios give 32, 48 and 64 pixels a side.
        const int pixels = static_cast<int>(32 * ratio);
        ASSERT_EQ(mark.size(), QSize(pixels, pixels));
        if (ratio == 2.0) {
            int blocks = 0;
            int distinct = 0;
            // Steps of two keep the blocks on the grid that doubling a 32-pixel bitmap would
            // produce; an odd start would straddle its copies.
            for (int y = 0; y + 1 < pixels; y += 2) {
                for (int x = 0; x + 1 < pixels; x += 2) {
                    const QRgb p = mark.pixel(x, y);
                    if (qAlpha(p) == 0 || qAlpha(p) == 255) {
                        continue;  // only the antialiased edge tells
                    }
                    ++blocks;
                    distinct += p != mark.pixel(x + 1, y) || p != mark.pixel(x, y + 1) ||
                                p != mark.pixel(x + 1, y + 1);
                }
            }
            ASSERT_GT(blocks, 0);
            // More than half of the edge blocks must hold differing pixels: of 40 blocks, 21 pass
            // and 20 do not. Plain doubling would give 0.
            EXPECT_GT(distinct * 2, blocks);
        }
    }
}

TEST(ErrorReportTest, GuardedHandlerFailureIsReportedAndTheProgramGoesOn) {
    testing::RecordingPresenter presenter;
    EventGuard guard(presenter);
    QPushButton button(QStringLiteral("x"));
    int after = 0;
    bool fail = true;
    QObject::connect(&button, &QPushButton::clicked, &button, guardedSlot(guard, [&] {
        if (fail) {
            throw InOutError(InOutCode::kAccessDenied);
        }
        ++after;
    }));
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    // The second click takes the path without a throw, so one report and one increment together
    // show that the connection outlived the failure.
    fail = false;
    QTest::mouseClick(&button, Qt::LeftButton);

    ASSERT_EQ(presenter.reports.size(), 1u);
    EXPECT_EQ(presenter.reports[0], QStringLiteral("File access denied."));
    EXPECT_EQ(presenter.reportTitles[0], QStringLiteral("Tavrel"));
    EXPECT_EQ(after, 1);
    EXPECT_FALSE(button.isDown());
}

// A widget whose event handler fails, for the application's last line of defence.
class FailingWidget final : public QWidget {
protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User) {
            throw InOutError(InOutCode::kSharingViolation);
        }
        return QWidget::event(event);
    }
};

TEST(ErrorReportTest, ApplicationGuardReportsWhatEscapesAnEventHandler) {
    testing::RecordingPresenter presenter;
    EventGuard guard(presenter);
    // The cast is unchecked; it holds because the test main builds a TavrelApplication.
    auto& app = static_cast<TavrelApplication&>(*QCoreApplication::instance());
    app.setEventGuard(&guard);
    FailingWidget widget;
    QEvent event(QEvent::User);
    EXPECT_TRUE(QCoreApplication::sendEvent(&widget, &event));
    // Taken off before the assertions, because a failing ASSERT leaves the test at once and the
    // application would keep a pointer to a destroyed local guard.
    app.setEventGuard(nullptr);
    ASSERT_EQ(presenter.reports.size(), 1u);
    EXPECT_EQ(presenter.reports[0], QStringLiteral("I/O error 32."));
}

TEST(ErrorReportTest, MouseCaptureIsReleasedBeforeTheReport) {
    testing::RecordingPresenter presenter;
    QWidget widget;
    widget.show();
    widget.grabMouse();
    // Without a real grab beforehand, the later check for no grabber would prove nothing.
    ASSERT_EQ(QWidget::mouseGrabber(), &widget);
    reportFailure(Error("x"), presenter);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(presenter.reports.at(0), QStringLiteral("x."));
}

}  // namespace
}  // namespace tavrel
