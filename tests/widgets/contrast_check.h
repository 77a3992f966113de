#pragma once
// Measures, on a window as it is drawn, how well its captions read: each 3-D caption's
// text colour against the colour behind it.

#include <vector>

#include <QColor>
#include <QPalette>
#include <QString>

class QWidget;

namespace tavrel::testing {

struct CaptionContrast {
    QString objectName;
    QString text;
    QColor textColor;
    QColor background;  // the most frequent colour in the caption's rectangle as drawn
    bool enabled = true;
    double ratio = 0.0;
};

// Every visible, non-blank 3-D caption of the window, measured on a picture of it.
std::vector<CaptionContrast> captionContrasts(QWidget& window);

// The distinct pairs of text colour and background with their ratios, for the record.
QString summary(const std::vector<CaptionContrast>& contrasts);

// A dark desktop palette: light texts on dark faces and fields.
QPalette darkDesktopPalette();

// Sets the application's palette for the life of the object, then puts the old one back.
class ApplicationPaletteScope {
public:
    explicit ApplicationPaletteScope(const QPalette& palette);
    ~ApplicationPaletteScope();
    ApplicationPaletteScope(const ApplicationPaletteScope&) = delete;
    ApplicationPaletteScope& operator=(const ApplicationPaletteScope&) = delete;

private:
    QPalette m_previous;
};

}  // namespace tavrel::testing
