/*
 * Checks a check box that draws its own picture: how clicks and the space bar move it through its
 * states, that code can set a state without a signal, and that the picture lands where it should.
 * State tests send events straight to the box. The drawing test renders it into a transparent
 * image and compares that pixel by pixel with the glyph, whose olive background must not appear.
 */
#include "widgets/glyph_check_box.h"

#include <vector>

#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace tavrel {
namespace {

using State = GlyphCheckBox::State;

TEST(GlyphCheckBox, ClickTogglesFirstThenEmitsClicked) {
    GlyphCheckBox box;
    box.resize(GlyphCheckBox::kNarrowWidth, 17);
    box.setChecked(true);
    std::vector<State> seen;
    // Records the state as a listener finds it during the signal. Starting from checked, the first
    // click must already show unchecked; a signal sent before the toggle would record checked.
    QObject::connect(&box, &GlyphCheckBox::clicked, &box, [&] { seen.push_back(box.state()); });

    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(5, 8));
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(5, 8));

    EXPECT_EQ(seen, (std::vector{State::Unchecked, State::Checked}));
    EXPECT_TRUE(box.isChecked());
}

TEST(GlyphCheckBox, SettingTheStateFromCodeEmitsNoClick) {
    GlyphCheckBox box;
    QSignalSpy clicks(&box, &GlyphCheckBox::clicked);
    box.setChecked(true);
    EXPECT_EQ(box.state(), State::Checked);
    box.setState(State::Unchecked);
    EXPECT_FALSE(box.isChecked());
    box.setState(State::Grayed);
    EXPECT_EQ(box.state(), State::Grayed);
    // Unchecking also leaves the grayed state; it does not only undo a check mark.
    box.setChecked(false);
    EXPECT_EQ(box.state(), State::Unchecked);
    EXPECT_EQ(clicks.count(), 0);
}

TEST(GlyphCheckBox, SpaceTogglesAndEmitsWhenFocused) {
    GlyphCheckBox box;
    box.resize(GlyphCheckBox::kNarrowWidth, 17);
    box.setChecked(true);
    QSignalSpy clicks(&box, &GlyphCheckBox::clicked);
    QTest::keyClick(&box, Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(box.state(), State::Unchecked);
    // The mask tests the tab bit alone, so a policy that also accepts focus by click passes.
    EXPECT_EQ(box.focusPolicy() & Qt::TabFocus, Qt::TabFocus);
}

TEST(GlyphCheckBox, ClickCyclesThroughGrayedOnlyWhenAllowed) {
    const struct {
        bool allowGrayed;
        State from;
        State to;
    } cases[] = {
        {false, State::Unchecked, State::Checked}, {false, State::Checked, State::Unchecked},
        {false, State::Grayed, State::Checked},    {true, State::Unchecked, State::Grayed},
        {true, State::Grayed, State::Checked},     {true, State::Checked, State::Unchecked},
    };
    for (const auto& c : cases) {
        GlyphCheckBox box;
        box.resize(GlyphCheckBox::kNarrowWidth, 17);
        box.setAllowGrayed(c.allowGrayed);
        box.setState(c.from);
        QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(5, 8));
        EXPECT_EQ(box.state(), c.to) << c.allowGrayed << static_cast<int>(c.from);
    }
}

TEST(GlyphCheckBox, GlyphsAre19By14OnOlive) {
    for (const State s : {State::Unchecked, State::Checked, State::Grayed}) {
        const QImage glyph = GlyphCheckBox::glyph(s);
        EXPECT_EQ(glyph.size(), QSize(19, 14));
        // The bottom-left pixel belongs to the olive background, the colour that is left out when
        // the box is drawn.
        EXPECT_EQ(QColor(glyph.pixel(0, 13)), QColor(128, 128, 0));
    }
    EXPECT_NE(GlyphCheckBox::glyph(State::Checked), GlyphCheckBox::glyph(State::Unchecked));
    EXPECT_NE(GlyphCheckBox::glyph(State::Grayed), GlyphCheckBox::glyph(State::Checked));
}

TEST(GlyphCheckBox, DrawsTheGlyphTransparentAtTheLeftEdgeVerticallyCentred) {
    GlyphCheckBox box;
    box.resize(GlyphCheckBox::kNarrowWidth, 17);
    box.setChecked(true);
    QImage image(box.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // The empty flags leave out the window background, so a pixel with alpha 0 is one that the box
    // itself did not paint.
    box.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());

    const QImage glyph = GlyphCheckBox::glyph(State::Checked);
    // Integer division gives 1, so the picture fills rows 1 to 14 and leaves row 0 above it and
    // rows 15 and 16 below.
    const int top = (17 - 14) / 2;
    for (int y = 0; y < 14; ++y) {
        // The box can be narrower than the glyph, in which case the right part is cut off. The
        // width must not exceed the glyph's 19 columns, or the pixel read would be out of range.
        for (int x = 0; x < GlyphCheckBox::kNarrowWidth; ++x) {
            const QRgb source = glyph.pixel(x, y);
            const QRgb drawn = image.pixel(x, y + top);
            if (QColor(source) == QColor(128, 128, 0)) {
                EXPECT_EQ(qAlpha(drawn), 0) << x << "," << y;
            } else {
                // Compares alpha as well, so the picture must be drawn opaque and without scaling.
                EXPECT_EQ(drawn, source) << x << "," << y;
            }
        }
    }
    // Nothing above or below the picture.
    for (int x = 0; x < GlyphCheckBox::kNarrowWidth; ++x) {
        EXPECT_EQ(qAlpha(image.pixel(x, 0)), 0);
        EXPECT_EQ(qAlpha(image.pixel(x, 16)), 0);
    }
}

}  // namespace
}  // namespace tavrel
