/*
 * Checks TransparentButton's clicks and its three looks, Rest, Hover and Pressed. Mouse tests
 * count clicked signals with a QSignalSpy, while paint tests send enter and leave events, call
 * setDown, render the widget into an image and compare single pixels. The looks build on each
 * other within a test: the pointer enters first, then the button goes down, so the order of the
 * steps matters. Pixels the button does not paint stay at alpha 0, which is how transparency is
 * proved.
 */
#include "widgets/transparent_button.h"

#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace tavrel {
namespace {

using Look = TransparentButton::Look;

// Delivers the event straight to the widget, so the hover look does not depend on where a real
// pointer is.
void sendEnter(QWidget& widget) {
    QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
    QApplication::sendEvent(&widget, &enter);
}

void sendLeave(QWidget& widget) {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&widget, &leave);
}

QImage render(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Empty render flags leave out DrawWindowBackground; with it, the palette's background would
    // cover the transparent fill and the alpha checks would fail.
    widget.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

// A 32 x 32 picture: pure red on an olive background (its bottom-left pixel).
QImage redPicture() {
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(QColor(128, 128, 0));
    // The red square covers 8 to 23 both ways, so (8, 8) is its first pixel and (7, 7) is still
    // olive.
    for (int y = 8; y < 24; ++y) {
        for (int x = 8; x < 24; ++x) {
            picture.setPixel(x, y, qRgb(255, 0, 0));
        }
    }
    return picture;
}

TEST(TransparentButton, ClicksOnReleaseInsideOnly) {
    TransparentButton button;
    button.resize(40, 33);
    QSignalSpy clicks(&button, &TransparentButton::clicked);

    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(button.look(), Look::Pressed);
    // The release is at another point than the press but still inside the 40 x 33 button, which is
    // enough for a click.
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(12, 11));
    EXPECT_EQ(clicks.count(), 1);
}

TEST(TransparentButton, PressThenReleaseOutsideEmitsNothing) {
    TransparentButton button;
    button.resize(40, 33);
    QSignalSpy clicks(&button, &TransparentButton::clicked);
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(&button, QPoint(80, 80));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(80, 80));
    EXPECT_EQ(clicks.count(), 0);
    // Rest rather than Hover: dragging out and letting go there must not leave the button looking
    // pressed or pointed at.
    EXPECT_EQ(button.look(), Look::Rest);
}

TEST(TransparentButton, DoubleClickOnHitAreaGivesTwoClicks) {
    TransparentButton hitArea;
    hitArea.resize(579, 33);
    QSignalSpy clicks(&hitArea, &TransparentButton::clicked);
    const QPoint at(100, 16);
    // The order a desktop delivers a double click in.
    QTest::mousePress(&hitArea, Qt::LeftButton, {}, at);
    QTest::mouseRelease(&hitArea, Qt::LeftButton, {}, at);
    // The second press arrives as a double-click event instead of a MouseButtonPress, so that
    // event has to arm the button for the last release to count. Quick clicks would otherwise be
    // lost.
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(at),
                            hitArea.mapToGlobal(QPointF(at)), Qt::LeftButton, Qt::LeftButton,
                            Qt::NoModifier);
    QApplication::sendEvent(&hitArea, &doubleClick);
    QTest::mouseRelease(&hitArea, Qt::LeftButton, {}, at);
    EXPECT_EQ(clicks.count(), 2);
}

TEST(TransparentButton, TakesNoFocus) {
    TransparentButton button;
    EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);
}

TEST(TransparentButton, FramesFollowThePointerAndTheButton) {
    TransparentButton hitArea;
    hitArea.resize(50, 20);
    // Sets the two frame colours explicitly, so the corner checks below hold under any style or
    // theme.
    QPalette pal = hitArea.palette();
    pal.setColor(QPalette::Light, QColor(255, 255, 255));
    pal.setColor(QPalette::Dark, QColor(128, 128, 128));
    hitArea.setPalette(pal);
    const QPoint topLeft(0, 0);
    const QPoint bottomRight(49, 19);

    QImage image = render(hitArea);
    EXPECT_EQ(hitArea.look(), Look::Rest);
    EXPECT_EQ(qAlpha(image.pixel(topLeft)), 0);
    EXPECT_EQ(qAlpha(image.pixel(bottomRight)), 0);
    EXPECT_EQ(qAlpha(image.pixel(25, 10)), 0);

    sendEnter(hitArea);
    image = render(hitArea);
    EXPECT_EQ(hitArea.look(), Look::Hover);
    EXPECT_EQ(QColor(image.pixel(topLeft)), QColor(255, 255, 255));
    EXPECT_EQ(QColor(image.pixel(bottomRight)), QColor(128, 128, 128));
    EXPECT_EQ(qAlpha(image.pixel(25, 10)), 0);

    // The pointer is still inside, so this also shows that Pressed takes precedence over Hover.
    // The frame's colours swap corners: dark at the top left, light at the bottom right.
    hitArea.setDown(true);
    image = render(hitArea);
    EXPECT_EQ(hitArea.look(), Look::Pressed);
    EXPECT_EQ(QColor(image.pixel(topLeft)), QColor(128, 128, 128));
    EXPECT_EQ(QColor(image.pixel(bottomRight)), QColor(255, 255, 255));

    // Both are needed to get back to Rest, since after setDown(false) alone the pointer would
    // still count as inside.
    hitArea.setDown(false);
    sendLeave(hitArea);
    EXPECT_EQ(hitArea.look(), Look::Rest);
}

TEST(TransparentButton, PictureIsGreyAtRestColouredUnderThePointerAndShiftedWhenPressed) {
    TransparentButton button;
    button.resize(40, 33);
    button.setPicture(redPicture());
    // Picture centred: its left edge at (40 - 32) / 2 = 4, its top at (33 - 32) / 2 = 0.
    const QPoint firstRed(4 + 8, 0 + 8);

    QImage image = render(button);
    const QColor rest = QColor(image.pixel(firstRed));
    // Equal red, green and blue mean a grey, whatever its brightness.
    EXPECT_EQ(rest.red(), rest.green());
    EXPECT_EQ(rest.green(), rest.blue());
    EXPECT_EQ(qAlpha(image.pixel(4 + 2, 0 + 2)), 0);  // the olive background is transparent

    sendEnter(button);
    image = render(button);
    EXPECT_EQ(QColor(image.pixel(firstRed)), QColor(255, 0, 0));
    // Picture pixel (7, 7), the olive one diagonally before the red square, is keyed out under the
    // pointer as well.
    EXPECT_EQ(qAlpha(image.pixel(firstRed - QPoint(1, 1))), 0);

    button.setDown(true);
    image = render(button);
    // With the shift, widget pixel (12, 8) shows picture pixel (7, 7), which is olive and so
    // transparent; the first red pixel is now at (13, 9).
    EXPECT_EQ(qAlpha(image.pixel(firstRed)), 0);  // moved one right and one down
    EXPECT_EQ(QColor(image.pixel(firstRed + QPoint(1, 1))), QColor(255, 0, 0));
}

}  // namespace
}  // namespace tavrel
