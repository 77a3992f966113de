#pragma once
// What the windows share in their look: the font faces the layouts were measured with
// (mapped onto installed faces of the same kind and metrics: Liberation Sans is
// metric-compatible with Arial, FreeSans comes close to the 8-point "MS Sans Serif"),
// the button-face background, centring on the screen, and the one-pixel frames of bevels
// and edges.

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
    MsSansSerif,    // FreeSans
    TimesNewRoman,  // Liberation Serif
};

// A font of the face with the given character height in pixels, drawn with whole-pixel
// advances as the layouts were measured.
QFont layoutFont(FontFace face, int pixelHeight, bool bold = false, bool italic = false);

// Gives the window the classic palette (widgets/classic_palette.h), fills it with the
// button face and gives it the windows' base font, "MS Sans Serif" 8-point (11 pixels).
void applyWindowFace(QWidget& window);

// Centres a top-level window's frame (not its client area) on the screen it appears on.
// Until the window system has framed the window, the frame is taken to be the classic
// one around the window's present size; once the real frame is known, after the window
// is first shown, the window is centred once more by that frame.
void centreOnScreen(QWidget& window);

// The client area of a window of the given outer size under the classic frame metrics:
// a 4-pixel sizeable border on every side and a 19-pixel title bar (caption and its line).
QSize classicClientSize(QSize outerSize);

// A one-pixel frame: top and left lines in one colour, bottom and right in the other.
void drawFrame(QPainter& painter, const QRect& rect, const QColor& topLeft,
               const QColor& bottomRight);

}  // namespace tavrel
