#include "resources/artwork.h"

#include <gtest/gtest.h>

namespace tavrel {
namespace {

TEST(Artwork, EveryPictureRendersAt32WithTransparentCorners) {
    for (const Artwork which : {Artwork::About, Artwork::Basics, Artwork::Preferences,
                                Artwork::Close, Artwork::ProgramIcon}) {
        const QImage image = artworkImage(which);
        ASSERT_FALSE(image.isNull()) << artworkPath(which).toStdString();
        EXPECT_EQ(image.size(), QSize(32, 32));
        // The bottom-left pixel is the transparent key of a picture button.
        EXPECT_EQ(qAlpha(image.pixel(0, 31)), 0) << artworkPath(which).toStdString();
        EXPECT_EQ(qAlpha(image.pixel(16, 16)), 255) << artworkPath(which).toStdString();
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
