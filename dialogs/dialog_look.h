#pragma once
// What the dialogs share in their look: the font faces they are drawn in (mapped onto the
// faces a Linux desktop has), the button-face background and centring on the screen.

#include <QFont>
#include <QSize>

class QWidget;

namespace tavrel {

enum class FontFace {
    Arial,          // Liberation Sans
    ArialBlack,     // Liberation Sans at its heaviest weight
    MsSansSerif,    // Liberation Sans
    TimesNewRoman,  // Liberation Serif
};

// A font of the face with the given character height in pixels.
QFont dialogFont(FontFace face, int pixelHeight, bool bold = false, bool italic = false);

// Fills the window with the button face and gives it the dialogs' base font,
// "MS Sans Serif" 8-point (11 pixels).
void applyDialogFace(QWidget& window);

// Moves a top-level window so that a frame of the given outer size is centred on the
// screen it will appear on.
void centreOnScreen(QWidget& window, QSize outerSize);

// The client area of a window of the given outer size under the classic frame metrics:
// a 4-pixel sizeable border on every side and a 19-pixel title bar (caption and its line).
QSize classicClientSize(QSize outerSize);

}  // namespace tavrel
