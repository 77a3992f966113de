/*
 * Checks that the classic palette and the table of classic system colours agree, that the palette
 * leaves no role to a default, and that dark texts are readable on its button face. The contrast
 * function is first held to known ratios, because the readability test relies on it. Colour values
 * are written with blue in the high byte and red in the low one.
 */
#include "widgets/classic_palette.h"

#include <gtest/gtest.h>

#include "colors/stored_color.h"
#include "widgets/system_colors.h"

namespace tavrel {
namespace {

// Written out by hand, so a system colour added to the enumeration is tested only once it is added
// here as well. The order does not matter.
constexpr SystemColor kEveryEntry[] = {
    SystemColor::ScrollBar,     SystemColor::Background,
    SystemColor::ActiveCaption, SystemColor::InactiveCaption,
    SystemColor::Menu,          SystemColor::Window,
    SystemColor::WindowFrame,   SystemColor::MenuText,
    SystemColor::WindowText,    SystemColor::CaptionText,
    SystemColor::ActiveBorder,  SystemColor::InactiveBorder,
    SystemColor::AppWorkSpace,  SystemColor::Highlight,
    SystemColor::HighlightText, SystemColor::BtnFace,
    SystemColor::BtnShadow,     SystemColor::GrayText,
    SystemColor::BtnText,       SystemColor::InactiveCaptionText,
    SystemColor::BtnHighlight,  SystemColor::DkShadow3D,
    SystemColor::Light3D,       SystemColor::InfoText,
    SystemColor::InfoBk,
};

TEST(ClassicPalette, EverySystemColourResolvesToItsClassicValue) {
    const QPalette palette = classicPalette();
    for (const SystemColor entry : kEveryEntry) {
        // The same colour is reached in two ways, through the palette and straight from the table.
        // Agreement alone would miss an error common to both, which is why three entries are also
        // compared with fixed colours below.
        EXPECT_EQ(resolveColor(systemColorValue(entry), palette), classicSystemColor(entry))
            << static_cast<int>(entry);
    }
    EXPECT_EQ(classicSystemColor(SystemColor::BtnFace), QColor(192, 192, 192));
    EXPECT_EQ(classicSystemColor(SystemColor::WindowText), QColor(0, 0, 0));
    EXPECT_EQ(classicSystemColor(SystemColor::Window), QColor(255, 255, 255));
}

TEST(ClassicPalette, EveryRoleOfEveryGroupIsSet) {
    const QPalette palette = classicPalette();
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            // NoRole has a number in the middle of the range but stands for no colour.
            if (role == QPalette::NoRole) {
                continue;
            }
            // Asks whether the brush was set explicitly, since a palette returns some colour even
            // for a role nobody set.
            EXPECT_TRUE(palette.isBrushSet(static_cast<QPalette::ColorGroup>(group),
                                           static_cast<QPalette::ColorRole>(role)))
                << group << " " << role;
        }
    }
    // Disabled texts are the classic grey; enabled texts black.
    EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::Text), QColor(128, 128, 128));
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::ButtonText), QColor(0, 0, 0));
}

TEST(ClassicPalette, ContrastRatioFollowsTheAccessibilityGuidelines) {
    const struct {
        QColor a;
        QColor b;
        double ratio;
    } cases[] = {
        {Qt::black, Qt::white, 21.0},
        {Qt::white, Qt::black, 21.0},
        {QColor(192, 192, 192), QColor(192, 192, 192), 1.0},
        {QColor(0, 0, 255), QColor(255, 255, 255), 8.59},
        {QColor(255, 0, 0), QColor(255, 255, 255), 4.0},
        {QColor(118, 118, 118), QColor(255, 255, 255), 4.54},
    };
    for (const auto& c : cases) {
        // The ratio is (lighter + 0.05) / (darker + 0.05) in relative luminance. Black and white
        // give 1.05 / 0.05 = 21 in either order, and blue on white gives 1.05 / (0.0722 + 0.05) =
        // 8.59.
        EXPECT_NEAR(contrastRatio(c.a, c.b), c.ratio, 0.01)
            << c.a.name().toStdString() << " on " << c.b.name().toStdString();
    }
}

TEST(ClassicPalette, TheDarkFixedTextColoursReadOnTheClassicFace) {
    const QColor face = systemColor(SystemColor::BtnFace, classicPalette());
    const struct {
        const char* name;
        ColorValue value;
    } texts[] = {
        {"black", 0x00000000},  {"window text", systemColorValue(SystemColor::WindowText)},
        {"blue", 0x00FF0000},   {"navy", 0x00800000},
        {"maroon", 0x00000080},
    };
    for (const auto& t : texts) {
        // 4.5 is the guidelines' minimum for normal text. Blue comes closest to it, at about 4.7
        // on the grey of 192.
        EXPECT_GE(contrastRatio(resolveColor(t.value, classicPalette()), face), 4.5) << t.name;
    }
}

}  // namespace
}  // namespace tavrel
