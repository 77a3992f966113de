// Pictures are drawn from as many pixels as the screen shows: at a device pixel ratio of 2
// each has twice the pixels each way, and is not the 1:1 picture enlarged.

#include <QGuiApplication>
#include <QPainter>

#include <gtest/gtest.h>

#include "resources/artwork.h"
#include "widgets/busy_animation.h"
#include "widgets/glyph_check_box.h"
#include "widgets/transparent_button.h"

namespace tavrel {
namespace {

// The picture enlarged by two, each pixel made four: what a pixel-doubled picture is.
QImage doubled(const QImage& image) {
    return image.convertToFormat(QImage::Format_ARGB32)
        .scaled(image.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QImage plain(const QImage& image) {
    QImage copy = image.convertToFormat(QImage::Format_ARGB32);
    copy.setDevicePixelRatio(1.0);
    return copy;
}

TEST(PixelRatio, ArtworkIsRenderedAtTheRatio) {
    const struct {
        qreal ratio;
        int pixels;
    } cases[] = {{1.0, 32}, {1.5, 48}, {2.0, 64}, {3.0, 96}};
    for (const Artwork which : {Artwork::About, Artwork::Basics, Artwork::Preferences,
                                Artwork::Close, Artwork::ProgramIcon}) {
        for (const auto& c : cases) {
            const QImage image = artworkImage(which, kPictureSize, c.ratio);
            EXPECT_EQ(image.size(), QSize(c.pixels, c.pixels)) << c.ratio;
            EXPECT_EQ(image.deviceIndependentSize(), QSizeF(32, 32)) << c.ratio;
            EXPECT_EQ(image.devicePixelRatio(), c.ratio);
        }
        EXPECT_NE(plain(artworkImage(which, kPictureSize, 2.0)),
                  doubled(artworkImage(which, kPictureSize, 1.0)))
            << artworkPath(which).toStdString();
    }
}

TEST(PixelRatio, ArtworkTakesTheScreensRatioByDefault) {
    const QImage image = artworkImage(Artwork::Close);
    EXPECT_EQ(image.devicePixelRatio(), qGuiApp->devicePixelRatio());
    EXPECT_EQ(image.deviceIndependentSize(), QSizeF(32, 32));
}

TEST(PixelRatio, GlyphsAtTwiceTheRatioHaveTwiceThePixelsAndSmoothStrokes) {
    using State = GlyphCheckBox::State;
    for (const State s : {State::Unchecked, State::Checked, State::Grayed}) {
        const QImage fine = GlyphCheckBox::glyph(s, 2.0);
        EXPECT_EQ(fine.size(), QSize(38, 28));
        EXPECT_EQ(fine.deviceIndependentSize(), QSizeF(19, 14));
        // The transparent key colour still marks the background.
        EXPECT_EQ(QColor(fine.pixel(0, 27)), QColor(128, 128, 0));
    }
    // The box's straight edges are the same; the tick and the question mark are drawn anew.
    EXPECT_EQ(plain(GlyphCheckBox::glyph(State::Unchecked, 2.0)),
              doubled(GlyphCheckBox::glyph(State::Unchecked)));
    EXPECT_NE(plain(GlyphCheckBox::glyph(State::Checked, 2.0)),
              doubled(GlyphCheckBox::glyph(State::Checked)));
    EXPECT_NE(plain(GlyphCheckBox::glyph(State::Grayed, 2.0)),
              doubled(GlyphCheckBox::glyph(State::Grayed)));
}

TEST(PixelRatio, TheCheckBoxPaintsTheGlyphOfWhatItPaintsOn) {
    GlyphCheckBox box;
    box.resize(GlyphCheckBox::kNarrowWidth, 17);
    box.setState(GlyphCheckBox::State::Checked);
    QImage target(box.size() * 2, QImage::Format_ARGB32);
    target.setDevicePixelRatio(2.0);
    target.fill(Qt::transparent);
    box.render(&target, QPoint(), QRegion(), QWidget::RenderFlags());

    const QImage glyph = GlyphCheckBox::glyph(GlyphCheckBox::State::Checked, 2.0);
    const int top = (17 - 14) / 2 * 2;
    int compared = 0;
    for (int y = 0; y < glyph.height(); ++y) {
        for (int x = 0; x < GlyphCheckBox::kNarrowWidth * 2; ++x) {
            const QRgb source = glyph.pixel(x, y);
            if (QColor(source) != QColor(128, 128, 0)) {
                EXPECT_EQ(target.pixel(x, y + top), source) << x << "," << y;
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 400);
}

TEST(PixelRatio, BusyFramesAtTwiceTheRatioHaveTwiceThePixels) {
    const QList<QImage> fine = BusyAnimation::drawnFrames(2.0);
    const QList<QImage> coarse = BusyAnimation::drawnFrames(1.0);
    ASSERT_EQ(fine.size(), coarse.size());
    for (int i = 0; i < fine.size(); ++i) {
        EXPECT_EQ(fine.at(i).size(), QSize(160, 100));
        EXPECT_EQ(fine.at(i).deviceIndependentSize(), QSizeF(80, 50));
    }
    EXPECT_NE(plain(fine.at(0)), doubled(coarse.at(0)));
}

TEST(PixelRatio, APictureButtonDrawsAFinePictureAtItsLogicalSizePixelForPixel) {
    // A 32 x 32 picture at ratio 2 whose device pixels alternate red and blue, with a green
    // corner as its transparent key.
    QImage picture(64, 64, QImage::Format_ARGB32);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            picture.setPixel(x, y, (x + y) % 2 == 0 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
        }
    }
    picture.setPixel(0, 63, qRgb(0, 255, 0));
    picture.setDevicePixelRatio(2.0);

    TransparentButton button;
    button.setPicture(picture);
    EXPECT_EQ(button.sizeHint(), QSize(36, 36));
    button.resize(36, 36);
    QImage target(72, 72, QImage::Format_ARGB32);
    target.setDevicePixelRatio(2.0);
    target.fill(Qt::transparent);
    button.render(&target, QPoint(), QRegion(), QWidget::RenderFlags());

    // At rest the picture is grey: neighbouring device pixels keep their two greys.
    const QRgb a = target.pixel(20, 20);
    const QRgb b = target.pixel(21, 20);
    EXPECT_EQ(qAlpha(a), 255);
    EXPECT_NE(qGray(a), qGray(b));
    EXPECT_EQ(target.pixel(22, 20), a);
    EXPECT_EQ(target.pixel(21, 21), a);
}

}  // namespace
}  // namespace tavrel
