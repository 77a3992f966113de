#pragma once
// Turns a stored colour value (0x00BBGGRR, a system colour with the top bit set, or the
// no-colour value) into a QColor at the moment something is drawn with it.

#include <QColor>
#include <QPalette>

#include "settings/color_names.h"

namespace tavrel {

// The desktop colour scheme entries a system colour value selects (value 0x80000000 + n).
enum class SystemColor : int {
    ScrollBar = 0,
    Background,
    ActiveCaption,
    InactiveCaption,
    Menu,
    Window,
    WindowFrame,
    MenuText,
    WindowText,
    CaptionText,
    ActiveBorder,
    InactiveBorder,
    AppWorkSpace,
    Highlight,
    HighlightText,
    BtnFace,
    BtnShadow,
    GrayText,
    BtnText,
    InactiveCaptionText,
    BtnHighlight,
    DkShadow3D,
    Light3D,
    InfoText,
    InfoBk,
};

constexpr ColorValue systemColorValue(SystemColor c) {
    return kSystemColorFlag | static_cast<ColorValue>(c);
}
constexpr ColorValue rgbColorValue(int red, int green, int blue) {
    return static_cast<ColorValue>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}
constexpr bool isSystemColorValue(ColorValue v) {
    return (v & kSystemColorFlag) != 0;
}

// The colour to draw with. A system colour maps onto the palette's nearest role (the
// classic scheme's colour where the palette has none); an entry outside the scheme gives
// black.
// The no-colour value gives a fully transparent colour, so painting with it draws nothing.
QColor resolveColor(ColorValue value, const QPalette& palette);

// The entry's colour in the classic light desktop scheme: silver button face, white window,
// black texts, grey shadows, navy selection and title bar.
QColor classicSystemColor(SystemColor which);

// The plain colour value of an opaque colour (alpha is dropped).
ColorValue colorValueOf(const QColor& color);

}  // namespace tavrel
