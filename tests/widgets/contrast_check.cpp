/*
 * Measures how readable captions are on a window as it is really painted, and supplies a dark
 * palette to try windows with. The text colour comes from the label's settings, while the
 * background is read from a picture of the window, so whatever is painted behind a caption is
 * taken into account. The results can then be condensed into one line of text. The palette scope
 * changes state of the whole application, so it affects other widgets as long as it lives.
 */
#include "tests/widgets/contrast_check.h"

#include <map>

#include <QApplication>
#include <QImage>
#include <QStringList>
#include <QWidget>

#include "widgets/classic_palette.h"
#include "widgets/label3d.h"
#include "widgets/system_colors.h"

namespace tavrel::testing {

namespace {

// Takes the background to be the commonest colour, which holds as long as the letters cover less
// of the rectangle than the face behind them. On a tie the lowest colour value wins, because the
// map is sorted and only a higher count replaces the best. A rectangle wholly outside the image
// gives black.
QColor mostFrequentColour(const QImage& image, const QRect& rect) {
    std::map<QRgb, int> counts;
    const QRect inside = rect.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    QRgb best = 0;
    int bestCount = -1;
    for (const auto& [colour, count] : counts) {
        if (count > bestCount) {
            best = colour;
            bestCount = count;
        }
    }
    return QColor(best);
}

}  // namespace

std::vector<CaptionContrast> captionContrasts(QWidget& window) {
    // One picture serves for all captions. The format without alpha lets equal colours count as
    // the same key.
    const QImage picture = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = picture.devicePixelRatio();
    std::vector<CaptionContrast> result;
    for (Label3D* label : window.findChildren<Label3D*>()) {
        // isVisibleTo asks whether the label would show if the window did, so the window itself
        // need not be on screen.
        if (!label->isVisibleTo(&window) || label->text().trimmed().isEmpty()) {
            continue;
        }
        CaptionContrast c;
        c.objectName = label->objectName();
        c.text = label->text();
        c.enabled = label->isEnabled();
        // A disabled caption is drawn in the button shadow, whatever its own colour.
        c.textColor = (c.enabled ? label->textColor() : WidgetColor(SystemColor::BtnShadow))
                          .resolve(label->palette());
        const QRect logical(label->mapTo(&window, QPoint(0, 0)), label->size());
        // The picture is in device pixels but the label in logical ones. At a ratio of 2, a label
        // at (10, 5) of 40 x 16 is found at (20, 10) with 80 x 32.
        const QRect pixels(logical.topLeft() * ratio, logical.size() * ratio);
        c.background = mostFrequentColour(picture, pixels);
        c.ratio = contrastRatio(c.textColor, c.background);
        result.push_back(c);
    }
    return result;
}

QString summary(const std::vector<CaptionContrast>& contrasts) {
    std::map<QString, QString> pairs;
    for (const CaptionContrast& c : contrasts) {
        const QString pair = c.textColor.name() + QStringLiteral(" on ") + c.background.name() +
                             (c.enabled ? QString() : QStringLiteral(" (disabled)"));
        // A later caption with the same pair replaces the earlier one, so ten black captions on
        // one grey give a single line that names the last of them. Disabled captions have their
        // own key.
        pairs[pair] = pair + QStringLiteral(" ") + QString::number(c.ratio, 'f', 2) +
                      QStringLiteral(":1 (") + c.objectName + QStringLiteral(")");
    }
    QStringList lines;
    for (const auto& [key, line] : pairs) {
        lines << line;
    }
    return lines.join(QStringLiteral("; "));
}

QPalette darkDesktopPalette() {
    QPalette p;
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // Only the text colours differ between the groups: mid-grey when disabled, near white
        // otherwise.
        const bool disabled = group == QPalette::Disabled;
        const QColor text = disabled ? QColor(127, 127, 127) : QColor(239, 240, 241);
        p.setColor(group, QPalette::Window, QColor(49, 54, 59));
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, QColor(35, 38, 41));
        p.setColor(group, QPalette::AlternateBase, QColor(49, 54, 59));
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::Button, QColor(49, 54, 59));
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::Light, QColor(70, 76, 82));
        p.setColor(group, QPalette::Midlight, QColor(60, 66, 72));
        p.setColor(group, QPalette::Dark, QColor(20, 22, 24));
        p.setColor(group, QPalette::Mid, QColor(40, 44, 48));
        p.setColor(group, QPalette::Shadow, QColor(0, 0, 0));
        p.setColor(group, QPalette::Highlight, QColor(61, 174, 233));
        p.setColor(group, QPalette::HighlightedText, QColor(252, 252, 252));
        p.setColor(group, QPalette::ToolTipBase, QColor(49, 54, 59));
        p.setColor(group, QPalette::ToolTipText, text);
    }
    return p;
}

ApplicationPaletteScope::ApplicationPaletteScope(const QPalette& palette)
    : m_previous(QApplication::palette()) {
    QApplication::setPalette(palette);
}

ApplicationPaletteScope::~ApplicationPaletteScope() {
    QApplication::setPalette(m_previous);
}

}  // namespace tavrel::testing
