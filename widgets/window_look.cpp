#include "widgets/window_look.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QString>
#include <QWidget>

#include "widgets/classic_palette.h"
#include "widgets/system_colors.h"

namespace tavrel {

namespace {

constexpr int kClassicBorder = 4;
constexpr int kClassicTitleBar = 19;

}  // namespace

QFont layoutFont(FontFace face, int pixelHeight, bool bold, bool italic) {
    QFont font;
    switch (face) {
        case FontFace::TimesNewRoman:
            font.setFamilies(
                {QStringLiteral("Liberation Serif"), QStringLiteral("Times New Roman")});
            font.setStyleHint(QFont::Serif);
            break;
        case FontFace::Arial:
        case FontFace::ArialBlack:
        case FontFace::MsSansSerif:
            font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
            font.setStyleHint(QFont::SansSerif);
            break;
    }
    font.setPixelSize(pixelHeight);
    if (face == FontFace::ArialBlack) {
        // The family has no black cut; the matcher takes its heaviest, the bold.
        font.setWeight(QFont::Black);
    } else {
        font.setWeight(bold ? QFont::Bold : QFont::Normal);
    }
    font.setItalic(italic);
    return font;
}

void applyWindowFace(QWidget& window) {
    // The window keeps the classic scheme even where the application's palette was
    // replaced after start-up.
    QPalette palette = classicPalette();
    const QColor face = resolveColor(systemColorValue(SystemColor::BtnFace), palette);
    palette.setColor(QPalette::Window, face);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.setFont(layoutFont(FontFace::MsSansSerif, 11));
}

void centreOnScreen(QWidget& window, QSize outerSize) {
    const QWidget* anchor = window.parentWidget() ? window.parentWidget() : &window;
    QScreen* screen = anchor->screen();
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->geometry();
    window.move(area.x() + (area.width() - outerSize.width()) / 2,
                area.y() + (area.height() - outerSize.height()) / 2);
}

QSize classicClientSize(QSize outerSize) {
    return {outerSize.width() - 2 * kClassicBorder,
            outerSize.height() - kClassicTitleBar - 2 * kClassicBorder};
}

void drawFrame(QPainter& painter, const QRect& r, const QColor& topLeft,
               const QColor& bottomRight) {
    painter.setPen(topLeft);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}

}  // namespace tavrel
