#pragma once
// The entries of the desktop's colour scheme and the colours a widget draws with, taken
// from the palette at the moment something is drawn.

#include <QColor>
#include <QPalette>

namespace tavrel {

// The entries of the desktop's colour scheme, by their index in it.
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

// The entry's colour in the palette: the nearest role (the classic scheme's colour where
// the palette has none).
QColor systemColor(SystemColor which, const QPalette& palette);

// The entry's colour in the classic light desktop scheme: silver button face, white window,
// black texts, grey shadows, navy selection and title bar.
QColor classicSystemColor(SystemColor which);

// The colour a widget draws with: a fixed colour, or an entry of the desktop's scheme,
// taken from the widget's palette each time it is drawn (so it follows theme changes).
class WidgetColor {
public:
    WidgetColor() = default;  // black
    // Implicit, as QColor's own conversions are: a widget takes either where it takes a colour.
    WidgetColor(const QColor& fixed) : m_fixed(fixed) {}
    WidgetColor(Qt::GlobalColor fixed) : m_fixed(fixed) {}
    WidgetColor(SystemColor entry) : m_system(true), m_entry(entry) {}

    bool isSystem() const { return m_system; }
    SystemColor systemEntry() const { return m_entry; }
    QColor fixedColor() const { return m_fixed; }

    QColor resolve(const QPalette& palette) const {
        return m_system ? systemColor(m_entry, palette) : m_fixed;
    }

    friend bool operator==(const WidgetColor&, const WidgetColor&) = default;

private:
    QColor m_fixed = QColor(0, 0, 0);
    bool m_system = false;
    SystemColor m_entry = SystemColor::WindowText;
};

}  // namespace tavrel
