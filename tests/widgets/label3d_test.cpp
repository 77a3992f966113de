/*
 * Checks the caption's geometry, its painting and its mouse handling. The size tests compare the
 * label with what QFontMetrics gives for the same font, so they hold whatever font the machine
 * has. The painting tests render the label into an image and look for pixels by colour. They pass
 * empty render flags, which leave out the window background, so what lands in the image is painted
 * by the label itself.
 */
#include "widgets/label3d.h"

#include <algorithm>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "widgets/system_colors.h"

namespace tavrel {
namespace {

TEST(Label3D, AutoSizeFollowsTheTextAndKeepsLeftAndTop) {
    Label3D label(QStringLiteral("FileName"));
    label.move(236, 5);
    const QSize before = label.size();
    // The text's advance is only a lower bound here; the exact room around the text is checked per
    // style in the next test.
    const int textWidth = QFontMetrics(label.font()).horizontalAdvance(QStringLiteral("FileName"));
    EXPECT_GE(before.width(), textWidth);

    label.setText(QStringLiteral("a much longer file name.txt"));
    EXPECT_EQ(label.pos(), QPoint(236, 5));
    EXPECT_GT(label.width(), before.width());

    label.setText(QStringLiteral("x"));
    EXPECT_EQ(label.pos(), QPoint(236, 5));
    EXPECT_LT(label.width(), before.width());

    QFont big = label.font();
    big.setPixelSize(24);
    // Taken before setFont(), because the label resizes as soon as its font changes.
    const int smallHeight = label.height();
    label.setFont(big);
    EXPECT_EQ(label.pos(), QPoint(236, 5));
    EXPECT_GT(label.height(), smallHeight);
}

TEST(Label3D, AutoSizeLeavesRoomForTheCopiesOfItsStyle) {
    // The text's own box, a line of the font high, and one pixel on each side an offset
    // copy is drawn to: the highlight up-left, the shadow down-right, the embossed copy of
    // a disabled flat caption down-right.
    struct Case {
        const char* what;
        Label3D::Style style;
        QMargins room;  // left, top, right, bottom
    };
    const Case cases[] = {
        {"raised", Label3D::Style::Raised, {1, 1, 0, 0}},
        {"raised heavy", Label3D::Style::RaisedHeavy, {1, 1, 1, 1}},
        {"flat", Label3D::Style::Flat, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Label3D label(QStringLiteral("FileName"));
        label.setStyle(c.style);
        const QFontMetrics metrics(label.font());
        // The rectangle is far larger than the text, so the result is the text's own box and not
        // one limited by the space given.
        const QSize text = metrics
                               .boundingRect(QRect(0, 0, 10000, 10000),
                                             static_cast<int>(Qt::AlignLeft | Qt::AlignTop),
                                             QStringLiteral("FileName"))
                               .size();
        // A negative leading counts as 0, so it can't take height off the expected box.
        const int leading = std::max(metrics.leading(), 0);
        // Raised and flat each add one pixel to the width, raised heavy adds two, one on either
        // side.
        EXPECT_EQ(label.width(), text.width() + c.room.left() + c.room.right());
        EXPECT_EQ(label.height(), text.height() + leading + c.room.top() + c.room.bottom());
        EXPECT_TRUE(label.sizeHint() == label.size());
    }
}

TEST(Label3D, WithoutAutoSizeKeepsItsSize) {
    Label3D label(QStringLiteral("v1.5"));
    // With auto size on, setText() would replace the 36 x 24 box with one that follows the text.
    label.setAutoSize(false);
    label.setGeometry(193, 28, 36, 24);
    label.setText(QStringLiteral("a far longer text than fits"));
    EXPECT_EQ(label.geometry(), QRect(193, 28, 36, 24));
}

// A text wider than the label may be is drawn condensed: the label keeps to its width and
// the text's last character still shows inside it.
TEST(Label3D, ATextWiderThanItsRoomIsDrawnCondensedToFit) {
    Label3D label(QStringLiteral("2024\u5e7412\u670829\u65e5 23:59:58"));
    label.setStyle(Label3D::Style::Flat);
    label.setTextColor(QColor(0, 0, 0));
    const int natural = label.sizeHint().width();
    // Four fifths of the natural width, so the text can't fit undistorted: a natural width of 150
    // leaves 120.
    const int room = natural * 4 / 5;
    label.setFitWidth(room);
    EXPECT_EQ(label.width(), room);
    EXPECT_EQ(label.sizeHint().width(), room);
    // Renders the label on white and returns the rightmost column holding a pixel darker than mid
    // grey, or -1 if there is none. Columns are scanned left to right, so the last hit wins.
    const auto lastInkColumn = [&label] {
        QImage image(label.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        label.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        int last = -1;
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                if (qGray(image.pixel(x, y)) < 128) {
                    last = x;
                }
            }
        }
        return last;
    };
    // The last "8" ends near the right edge, drawn, not cut off beyond it.
    EXPECT_GE(lastInkColumn(), room - 4);
    // A text that fits is drawn as it is.
    label.setText(QStringLiteral("4K"));
    // The fit width is an upper limit, not a fixed width: a short text still shrinks the label
    // below it.
    EXPECT_LT(label.width(), room);
    // A fit width of 0 lifts the limit, so the long text gets its natural width back.
    label.setFitWidth(0);
    label.setText(QStringLiteral("2024\u5e7412\u670829\u65e5 23:59:58"));
    EXPECT_EQ(label.width(), natural);
}

TEST(Label3D, OpaqueFillsWithItsBackgroundColour) {
    Label3D label(QStringLiteral("???"));
    label.setStyle(Label3D::Style::Flat);
    label.setBackgroundColor(QColor(255, 255, 0));

    QImage transparent(label.size(), QImage::Format_ARGB32);
    transparent.fill(Qt::transparent);
    label.render(&transparent, QPoint(), QRegion(), QWidget::RenderFlags());
    // The background colour is set but the label isn't opaque yet, so the corner must stay as
    // transparent as the image was filled.
    EXPECT_EQ(qAlpha(transparent.pixel(label.width() - 1, label.height() - 1)), 0);

    label.setOpaque(true);
    QImage opaque(label.size(), QImage::Format_ARGB32);
    opaque.fill(Qt::transparent);
    label.render(&opaque, QPoint(), QRegion(), QWidget::RenderFlags());
    EXPECT_EQ(QColor(opaque.pixel(label.width() - 1, label.height() - 1)), QColor(255, 255, 0));
}

TEST(Label3D, RaisedDrawsAHighlightCopyUpLeft) {
    Label3D label(QStringLiteral("I"));
    QFont font = label.font();
    font.setPixelSize(20);
    label.setFont(font);
    // Pure red for the text and pure green for the highlight, so that each copy can be told by its
    // colour channel.
    label.setTextColor(QColor(255, 0, 0));
    QPalette pal = label.palette();
    pal.setColor(QPalette::Light, QColor(0, 255, 0));
    label.setPalette(pal);

    // Tells whether the drawing holds any clearly red and any clearly green pixel, as a pair in
    // that order.
    const auto colours = [&label] {
        QImage image(label.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        label.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        bool red = false;
        bool green = false;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = QColor::fromRgba(image.pixel(x, y));
                // Only opaque, strongly coloured pixels count. A blended edge pixel, such as one
                // of red 128 and green 127, passes neither test.
                red = red || (c.alpha() == 255 && c.red() > 200 && c.green() < 60);
                green = green || (c.alpha() == 255 && c.green() > 200 && c.red() < 60);
            }
        }
        return std::pair{red, green};
    };
    // No style has been set, so this also shows that a new label is raised.
    EXPECT_EQ(colours(), std::pair(true, true));
    label.setStyle(Label3D::Style::Flat);
    EXPECT_EQ(colours(), std::pair(true, false));
}

TEST(Label3D, LeftClickEmitsClicked) {
    Label3D label(QStringLiteral("FileName"));
    QSignalSpy spy(&label, &Label3D::clicked);
    QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(spy.count(), 1);
    QTest::mouseClick(&label, Qt::RightButton, {}, QPoint(2, 2));
    // The count is still 1, so the right button adds no click.
    EXPECT_EQ(spy.count(), 1);
    QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(2, 2));
    // The button is let go 20 pixels beyond the right edge, so the press that began inside doesn't
    // become a click.
    QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(label.width() + 20, 2));
    EXPECT_EQ(spy.count(), 1);
}

}  // namespace
}  // namespace tavrel
