#pragma once
// What the windows share in their look: the font faces the layouts were measured with
// (mapped onto installed faces of the same kind and metrics: Liberation Sans is
// metric-compatible with Arial), the button-face background, centring on the screen, and
// the one-pixel frames of bevels and edges.

#include <QFont>
#include <QSize>

class QColor;
class QPainter;
class QRect;
class QWidget;

namespace tavrel {

enum class FontFace {
    Arial,          // Liberation Sans
    ArialBlack,     // Liberation Sans at its heaviest weight
    MsSansSerif,    // Liberation Sans
    TimesNewRoman,  // Liberation Serif
};

// A font of the face with the given character height in pixels.
QFont layoutFont(FontFace face, int pixelHeight, bool bold = false, bool italic = false);

// Gives the window the classic palette (widgets/classic_palette.h), fills it with the
// button face and gives it the windows' base font, "MS Sans Serif" 8-point (11 pixels).
void applyWindowFace(QWidget& window);

// Moves a top-level window so that a frame of the given outer size is centred on the
// screen it will appear on.
void centreOnScreen(QWidget& window, QSize outerSize);

// The client area of a window of the given outer size under the classic frame metrics:
// a 4-pixel sizeable border on every side and a 19-pixel title bar (caption and its line).
QSize classicClientSize(QSize outerSize);

// A one-pixel frame: top and left lines in one colour, bottom and right in the other.
void drawFrame(QPainter& painter, const QRect& rect, const QColor& topLeft,
               const QColor& bottomRight);

}  // namespace tavrel
