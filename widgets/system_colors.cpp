#include "widgets/system_colors.h"

namespace tavrel {

namespace {

QColor fromPalette(QPalette::ColorRole role, const QPalette& p) {
    return p.color(QPalette::Active, role);
}

QColor systemColor(int index, const QPalette& p) {
    switch (static_cast<SystemColor>(index)) {
        case SystemColor::ScrollBar:
            return QColor(192, 192, 192);
        case SystemColor::Background:
            return QColor(0, 128, 128);
        case SystemColor::ActiveCaption:
            return QColor(0, 0, 128);
        case SystemColor::InactiveCaption:
            return QColor(128, 128, 128);
        case SystemColor::Menu:
            return fromPalette(QPalette::Window, p);
        case SystemColor::Window:
            return fromPalette(QPalette::Base, p);
        case SystemColor::WindowFrame:
            return QColor(0, 0, 0);
        case SystemColor::MenuText:
            return fromPalette(QPalette::WindowText, p);
        case SystemColor::WindowText:
            return fromPalette(QPalette::Text, p);
        case SystemColor::CaptionText:
            return QColor(255, 255, 255);
        case SystemColor::ActiveBorder:
            return QColor(192, 192, 192);
        case SystemColor::InactiveBorder:
            return QColor(192, 192, 192);
        case SystemColor::AppWorkSpace:
            return QColor(128, 128, 128);
        case SystemColor::Highlight:
            return fromPalette(QPalette::Highlight, p);
        case SystemColor::HighlightText:
            return fromPalette(QPalette::HighlightedText, p);
        case SystemColor::BtnFace:
            return fromPalette(QPalette::Button, p);
        case SystemColor::BtnShadow:
            return fromPalette(QPalette::Dark, p);
        case SystemColor::GrayText:
            return p.color(QPalette::Disabled, QPalette::Text);
        case SystemColor::BtnText:
            return fromPalette(QPalette::ButtonText, p);
        case SystemColor::InactiveCaptionText:
            return QColor(192, 192, 192);
        case SystemColor::BtnHighlight:
            return fromPalette(QPalette::Light, p);
        case SystemColor::DkShadow3D:
            return fromPalette(QPalette::Shadow, p);
        case SystemColor::Light3D:
            return fromPalette(QPalette::Midlight, p);
        case SystemColor::InfoText:
            return fromPalette(QPalette::ToolTipText, p);
        case SystemColor::InfoBk:
            return fromPalette(QPalette::ToolTipBase, p);
    }
    // The desktop answers black for an entry it does not have.
    return QColor(0, 0, 0);
}

}  // namespace

QColor resolveColor(ColorValue value, const QPalette& palette) {
    if (value == kColorNone) {
        return QColor(Qt::transparent);
    }
    if (isSystemColorValue(value)) {
        return systemColor(static_cast<int>(value & 0xFFu), palette);
    }
    // Only the three colour bytes count; the top byte of an ordinary colour is ignored.
    return QColor(static_cast<int>(value & 0xFFu), static_cast<int>((value >> 8) & 0xFFu),
                  static_cast<int>((value >> 16) & 0xFFu));
}

ColorValue colorValueOf(const QColor& color) {
    return rgbColorValue(color.red(), color.green(), color.blue());
}

}  // namespace tavrel
