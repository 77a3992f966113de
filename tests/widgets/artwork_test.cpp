#include "resources/artwork.h"

#include <string>

#include <gtest/gtest.h>

namespace tavrel {
namespace {

TEST(Artwork, EveryPictureRendersAt32WithTransparentCorners) {
    for (const Artwork which : {Artwork::About, Artwork::Basics, Artwork::Preferences,
                                Artwork::Close, Artwork::ProgramIcon, Artwork::Stop}) {
        const QImage image = artworkImage(which);
        ASSERT_FALSE(image.isNull()) << artworkPath(which).toStdString();
        EXPECT_EQ(image.size(), QSize(32, 32));
        // The bottom-left pixel is the transparent key of a picture button.
        EXPECT_EQ(qAlpha(image.pixel(0, 31)), 0) << artworkPath(which).toStdString();
        EXPECT_EQ(qAlpha(image.pixel(16, 16)), 255) << artworkPath(which).toStdString();
    }
}

TEST(Artwork, RendersAtTheAskedSizeAndPixelRatio) {
    struct Case {
        Artwork which;
        int size;
        qreal ratio;
        int pixels;
    };
    const Case cases[] = {
        {Artwork::Close, 32, 2.0, 64},  // a high-DPI screen
        {Artwork::About, 32, 1.5, 48},  // between the renderings
        {Artwork::Stop, 32, 1.5, 48},   // the error reports' mark, as sharp
        {Artwork::Stop, 32, 2.0, 64},
        {Artwork::ProgramIcon, 16, 1.0, 16},  // the smallest icon
        {Artwork::ProgramIcon, 20, 1.0, 20},  // a size not rendered as such
        {Artwork::Preferences, 96, 1.0, 96},  // larger than any rendering
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(artworkPath(c.which).toStdString() + " at " + std::to_string(c.size));
        const QImage image = artworkImage(c.which, c.size, c.ratio);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(c.pixels, c.pixels));
        EXPECT_EQ(image.devicePixelRatio(), c.ratio);
        EXPECT_EQ(qAlpha(image.pixel(0, c.pixels - 1)), 0);
        EXPECT_EQ(qAlpha(image.pixel(c.pixels / 2, c.pixels / 2)), 255);
    }
}

TEST(Artwork, ProgramIconHasTheDesktopSizes) {
    const QIcon icon = programIcon();
    EXPECT_FALSE(icon.isNull());
    EXPECT_TRUE(icon.availableSizes().contains(QSize(16, 16)));
    EXPECT_TRUE(icon.availableSizes().contains(QSize(48, 48)));
}

}  // namespace
}  // namespace tavrel
