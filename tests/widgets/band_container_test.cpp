/*
 * Checks how a container stacks bands below each other, keeps a margin for grips at their left and
 * closes the gaps that hidden bands leave. Most tests start from the same ten-band fixture.
 * Positions are mapped to container coordinates because a panel is not a direct child of the
 * container but sits in a parent that clips it.
 */
#include "widgets/band_container.h"

#include <memory>
#include <vector>

#include <QTest>

#include <gtest/gtest.h>

namespace tavrel {
namespace {

// Ten bands in a 592 x 342 container, as the rows container is built.
struct Rows {
    // The index in panels is also the band number, which the check on addBand confirms. Ten bands
    // fit the height: the last starts at 9 * 34 = 306 and ends at 338 of 342.
    Rows() {
        container.resize(592, 342);
        for (int band = 0; band < 10; ++band) {
            auto* panel = new QWidget;
            panels.push_back(panel);
            EXPECT_EQ(container.addBand(panel), band);
        }
        container.show();
    }
    BandContainer container;
    std::vector<QWidget*> panels;
};

// Top of a band's child in container coordinates.
int childTop(const Rows& rows, int band) {
    return rows.panels.at(static_cast<std::size_t>(band))->mapTo(&rows.container, QPoint(0, 0)).y();
}

TEST(BandContainer, BandsFollowEachOtherAtAPitchOf34) {
    Rows rows;
    for (int band = 0; band < 10; ++band) {
        EXPECT_EQ(rows.container.bandGeometry(band), QRect(0, 34 * band, 592, 32)) << band;
        EXPECT_EQ(childTop(rows, band), 34 * band);
        EXPECT_EQ(rows.container.bandWidget(band), rows.panels.at(static_cast<std::size_t>(band)));
    }
}

TEST(BandContainer, ChildSitsAfterTheGripAndFillsTheRest) {
    Rows rows;
    QWidget* panel = rows.container.bandWidget(3);
    // Band 3 starts at 3 * 34 = 102, and the 9 pixels at the left are the grip margin.
    EXPECT_EQ(panel->mapTo(&rows.container, QPoint(0, 0)), QPoint(9, 102));
    EXPECT_EQ(panel->size(), QSize(592 - 9, 32));
    rows.container.resize(800, 342);
    EXPECT_EQ(panel->size(), QSize(800 - 9, 32));
}

TEST(BandContainer, HiddenBandsAreTakenOutAndTheRestCloseUp) {
    Rows rows;
    rows.container.setBandVisible(0, false);
    rows.container.setBandVisible(2, false);

    EXPECT_FALSE(rows.container.isBandVisible(0));
    EXPECT_TRUE(rows.container.isBandVisible(1));
    EXPECT_FALSE(rows.container.isBandVisible(2));
    EXPECT_FALSE(rows.panels.at(0)->isVisible());
    EXPECT_FALSE(rows.panels.at(2)->isVisible());
    EXPECT_TRUE(rows.container.bandGeometry(0).isNull());

    // With bands 0 and 2 gone, band 1 takes the first place and band 3 the second. Seven visible
    // bands (1 and 3 to 8) come before band 9, hence 34 * 7.
    EXPECT_EQ(childTop(rows, 1), 0);
    EXPECT_EQ(childTop(rows, 3), 34);
    EXPECT_EQ(childTop(rows, 9), 34 * 7);
    EXPECT_EQ(rows.container.height(), 342);  // the container keeps its height

    rows.container.setBandVisible(0, true);
    EXPECT_TRUE(rows.panels.at(0)->isVisible());
    EXPECT_EQ(childTop(rows, 0), 0);
    EXPECT_EQ(childTop(rows, 1), 34);
    // Only band 2 is still hidden, so bands 0 and 1 come before band 3: 2 * 34 = 68.
    EXPECT_EQ(childTop(rows, 3), 68);
}

TEST(BandContainer, AClickInTheGripMarginDoesNotReachTheBand) {
    Rows rows;
    // The height 44 lies in band 1, which covers 34 to 65. At x 4 the point is inside the 9 pixel
    // margin, where no child may lie; at x 20 it is on the panel.
    QWidget* hit = rows.container.childAt(4, 34 + 10);
    EXPECT_EQ(hit, nullptr);
    EXPECT_EQ(rows.container.childAt(20, 34 + 10), rows.panels.at(1));
}

TEST(BandContainer, EtchedStripWithoutGripsClipsAFixedSizeChild) {
    BandContainer strip;
    strip.setEtchedEdge(true);
    strip.setGripsShown(false);
    strip.setBandHeight(22);
    strip.resize(592, 26);
    auto* panel = new QWidget;
    panel->setFixedSize(1020, 25);
    strip.addBand(panel);
    strip.show();

    // The edge takes 2 pixels on each side, which leaves 592 - 4 = 588 by 26 - 4 = 22 for the
    // band. The panel keeps its larger fixed size and is cut off by its parent.
    EXPECT_EQ(panel->mapTo(&strip, QPoint(0, 0)), QPoint(2, 2));
    EXPECT_EQ(panel->size(), QSize(1020, 25));
    // Only the band's 22 lines of the panel can show.
    EXPECT_EQ(panel->parentWidget()->geometry(), QRect(2, 2, 588, 22));
}

}  // namespace
}  // namespace tavrel
