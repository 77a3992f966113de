/*
 * Checks how resolveColor turns a stored 32-bit colour value into a QColor. Values with a clear
 * top byte are plain colours, values from 0x80000000 up carry a system colour number that is
 * looked up in the given palette or in fixed colours, and 0x1FFFFFFF means no colour. The tests
 * share one artificial palette, so the results do not depend on the desktop's theme.
 */
#include "widgets/system_colors.h"

#include <QPalette>

#include <gtest/gtest.h>

#include "colors/stored_color.h"

namespace tavrel {
namespace {

QPalette distinctPalette() {
    // Every role its own colour, so a wrong mapping shows.
    QPalette p;
    // Steps of 10 keep the roles apart: WindowText becomes (10, 11, 12), Button (20, 21, 22), and
    // the sixteenth, ToolTipText, (160, 161, 162). The three channels differ too, so swapped red
    // and blue would also show.
    int n = 10;
    for (const auto role :
         {QPalette::WindowText, QPalette::Button, QPalette::Light, QPalette::Midlight,
          QPalette::Dark, QPalette::Mid, QPalette::Text, QPalette::BrightText, QPalette::ButtonText,
          QPalette::Base, QPalette::Window, QPalette::Shadow, QPalette::Highlight,
          QPalette::HighlightedText, QPalette::ToolTipBase, QPalette::ToolTipText}) {
        p.setColor(QPalette::Active, role, QColor(n, n + 1, n + 2));
        n += 10;
    }
    // Grey text is the one case below taken from the Disabled group, so it gets a colour that no
    // Active role has.
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(201, 202, 203));
    return p;
}

TEST(ResolveColor, OrdinaryColourIsRedLowestByte) {
    const QPalette p = distinctPalette();
    EXPECT_EQ(resolveColor(0x00000080, p), QColor(128, 0, 0));    // Maroon
    EXPECT_EQ(resolveColor(0x00FF0000, p), QColor(0, 0, 255));    // Blue
    EXPECT_EQ(resolveColor(0x00008080, p), QColor(128, 128, 0));  // Olive
    EXPECT_EQ(resolveColor(rgbColorValue(1, 2, 3), p), QColor(1, 2, 3));
    // The reverse direction: red 1 lands in the lowest byte, green 2 in the next and blue 3 in the
    // third, giving 0x00030201.
    EXPECT_EQ(colorValueOf(QColor(1, 2, 3)), 0x00030201u);
}

// The last three cases do not come from the palette: 2 and 1 give fixed colours, and 0x19, one
// beyond the highest number, falls back to black.
TEST(ResolveColor, SystemColoursFollowThePalette) {
    const QPalette p = distinctPalette();
    const struct {
        ColorValue value;
        QColor expected;
    } cases[] = {
        {0x8000000F, p.color(QPalette::Active, QPalette::Button)},      // clBtnFace
        {0x80000010, p.color(QPalette::Active, QPalette::Dark)},        // clBtnShadow
        {0x80000014, p.color(QPalette::Active, QPalette::Light)},       // clBtnHighlight
        {0x80000012, p.color(QPalette::Active, QPalette::ButtonText)},  // clBtnText
        {0x80000008, p.color(QPalette::Active, QPalette::Text)},        // clWindowText
        {0x80000005, p.color(QPalette::Active, QPalette::Base)},        // clWindow
        {0x8000000D, p.color(QPalette::Active, QPalette::Highlight)},   // clHighlight
        {0x8000000E, p.color(QPalette::Active, QPalette::HighlightedText)},
        {0x80000011, QColor(201, 202, 203)},                             // clGrayText
        {0x80000015, p.color(QPalette::Active, QPalette::Shadow)},       // cl3DDkShadow
        {0x80000016, p.color(QPalette::Active, QPalette::Midlight)},     // cl3DLight
        {0x80000017, p.color(QPalette::Active, QPalette::ToolTipText)},  // clInfoText
        {0x80000018, p.color(QPalette::Active, QPalette::ToolTipBase)},  // clInfoBk
        {0x80000002, QColor(0, 0, 128)},                                 // clActiveCaption
        {0x80000001, QColor(0, 128, 128)},                               // clBackground
        {0x80000019, QColor(0, 0, 0)},                                   // one past the scheme
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resolveColor(c.value, p), c.expected) << std::hex << c.value;
    }
}

TEST(ResolveColor, EveryNamedSystemColourIsOpaque) {
    const QPalette p = distinctPalette();
    // 24 is 0x18, the number of InfoBk and the last one in the scheme, so the loop covers the
    // whole range from 0.
    for (int n = 0; n <= 24; ++n) {
        const QColor c = resolveColor(systemColorValue(static_cast<SystemColor>(n)), p);
        EXPECT_TRUE(c.isValid()) << n;
        EXPECT_EQ(c.alpha(), 255) << n;
    }
    EXPECT_EQ(systemColorValue(SystemColor::BtnFace), 0x8000000Fu);
    EXPECT_EQ(systemColorValue(SystemColor::InfoBk), 0x80000018u);
}

TEST(ResolveColor, NoneDrawsNothing) {
    const QColor none = resolveColor(0x1FFFFFFF, distinctPalette());
    EXPECT_EQ(none.alpha(), 0);
}

}  // namespace
}  // namespace tavrel
