// The main window keeps its classic light look under a dark desktop palette: the
// application holds on to the classic palette, so the window is drawn exactly as under a
// light desktop, and its captions read as they do there.

#include <iostream>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "tests/app/gui_fixture.h"
#include "tests/widgets/contrast_check.h"
#include "widgets/classic_palette.h"

namespace tavrel {
namespace {

using testing::ApplicationPaletteScope;
using testing::darkDesktopPalette;

QImage picture(TForm1& window) {
    window.show();
    QCoreApplication::processEvents();
    return window.grab().toImage();
}

TEST(MainWindowThemes, TheApplicationKeepsTheClassicPaletteWhenGivenADarkOne) {
    ApplicationPaletteScope dark(darkDesktopPalette());
    EXPECT_EQ(QApplication::palette(), classicPalette());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(192, 192, 192));
}

TEST(MainWindowThemes, UnderADarkDesktopPaletteTheWindowLooksAsUnderTheClassicOne) {
    testing::GuiEnvironment light;
    TForm1 classicWindow(light.env);
    const QImage classic = picture(classicWindow);

    ApplicationPaletteScope dark(darkDesktopPalette());
    testing::GuiEnvironment g;
    TForm1 window(g.env);
    EXPECT_EQ(picture(window), classic);
}

TEST(MainWindowThemes, DefaultTextsReadAtFourAndAHalfToOneUnderADarkDesktop) {
    ApplicationPaletteScope dark(darkDesktopPalette());
    testing::GuiEnvironment g;
    TForm1 window(g.env);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // The cells and captions of the rows are drawn in black and blue on the button face;
    // the headings in their colour setting on the grey header.
    int measured = 0;
    const auto contrasts = testing::captionContrasts(window);
    for (const auto& c : contrasts) {
        const bool heading = c.objectName.startsWith(QStringLiteral("Label3D"));
        if (!heading && c.enabled) {
            EXPECT_GE(c.ratio, 4.5) << c.objectName.toStdString();
            ++measured;
        }
    }
    EXPECT_GE(measured, 60);
    std::cout << "main window under a dark desktop: " << testing::summary(contrasts).toStdString()
              << "\n";
    // The Check All caption in the window text colour of its button face.
    auto* checkAll = window.findChild<QPushButton*>(QStringLiteral("CheckAllBtn"));
    ASSERT_NE(checkAll, nullptr);
    EXPECT_EQ(checkAll->palette().color(QPalette::Button), QColor(192, 192, 192));
}

}  // namespace
}  // namespace tavrel
