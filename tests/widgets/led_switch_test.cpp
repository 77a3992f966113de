/*
 * Sends LedSwitch synthetic mouse events and renders it into an image, without showing a window. A
 * left click emits clicked once and leaves the value as it was, so a caller that wants a toggle
 * has to call setValue itself. Since setValue emits nothing, doing so from a clicked handler
 * cannot loop.
 */
#include "widgets/led_switch.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace tavrel {
namespace {

// Samples pixel (8, 8), just past the middle of a 16 x 16 widget; the image takes the widget's
// size, so a led under 9 pixels either way would have no such pixel.
QColor centre(LedSwitch& led) {
    QImage image(led.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    led.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return QColor(image.pixel(8, 8));
}

TEST(LedSwitch, ClickEmitsAndKeepsTheValue) {
    for (const bool value : {true, false}) {
        LedSwitch led;
        led.setValue(value);
        QSignalSpy clicks(&led, &LedSwitch::clicked);
        QTest::mouseClick(&led, Qt::LeftButton, {}, QPoint(8, 8));
        EXPECT_EQ(clicks.count(), 1);
        EXPECT_EQ(led.value(), value);
    }
}

TEST(LedSwitch, SetValueFromCodeEmitsNothing) {
    LedSwitch led;
    QSignalSpy clicks(&led, &LedSwitch::clicked);
    led.setValue(true);
    led.setValue(false);
    EXPECT_EQ(clicks.count(), 0);
}

TEST(LedSwitch, ReleaseOutsideIsNoClick) {
    LedSwitch led;
    QSignalSpy clicks(&led, &LedSwitch::clicked);
    QTest::mousePress(&led, Qt::LeftButton, {}, QPoint(8, 8));
    // The point (40, 40) lies outside the 16 x 16 widget, though the press began inside.
    QTest::mouseRelease(&led, Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_EQ(clicks.count(), 0);
}

TEST(LedSwitch, LimeWhenOnRedWhenOffSixteenSquareNoFocus) {
    LedSwitch led;
    EXPECT_EQ(led.size(), QSize(16, 16));
    EXPECT_EQ(led.focusPolicy(), Qt::NoFocus);
    led.setValue(true);
    const QColor on = centre(led);
    EXPECT_GT(on.green(), 200);
    EXPECT_LT(on.red(), 120);
    led.setValue(false);
    const QColor off = centre(led);
    EXPECT_GT(off.red(), 200);
    EXPECT_LT(off.green(), 120);
}

}  // namespace
}  // namespace tavrel
