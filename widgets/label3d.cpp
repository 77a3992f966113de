/*
 * Draws a text caption with optional raised or embossed depth, made by painting offset copies of
 * the text under the text itself, and reports left clicks on it. The setters store a value and
 * then refit the widget, repaint it or both, depending on what that value affects. Size flows from
 * the font, the text and the depth margins through sizeHint() into fitToText(), which acts only
 * under auto-size. Painting starts from whatever size the widget really has, and condenses
 * unwrapped text that does not fit.
 */
#include "widgets/label3d.h"

#include <algorithm>

#include <QAccessible>
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include "widgets/accessibility.h"

namespace tavrel {

Label3D::Label3D(QWidget* parent) : Label3D(QString(), parent) {}

Label3D::Label3D(const QString& text, QWidget* parent) : QWidget(parent), m_text(text) {
    installAccessibleInterfaces();
    fitToText();
}

void Label3D::setText(const QString& text) {
    // Setting the same text again emits nothing, so a textChanged handler that writes the text
    // back does not loop.
    if (text == m_text) {
        return;
    }
    m_text = text;
    fitToText();
    update();
    if (accessibleName().isEmpty()) {
        // The text is the caption's accessible name.
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    } else {
        // A named caption says its text as its value.
        QAccessibleValueChangeEvent event(this, m_text);
        QAccessible::updateAccessibility(&event);
    }
    // Emitted last, so that a listener already finds the new text and the refitted size.
    emit textChanged(m_text);
}

void Label3D::setStyle(Style style) {
    if (style == m_style) {
        return;
    }
    m_style = style;
    fitToText();
    update();
}

void Label3D::setTextColor(const WidgetColor& color) {
    if (color == m_textColor) {
        return;
    }
    m_textColor = color;
    update();
}

void Label3D::setBackgroundColor(const WidgetColor& color) {
    if (color == m_backgroundColor) {
        return;
    }
    m_backgroundColor = color;
    // The background is painted only when opaque; otherwise the colour is just kept for later.
    if (m_opaque) {
        update();
    }
}

void Label3D::setOpaque(bool opaque) {
    if (opaque == m_opaque) {
        return;
    }
    m_opaque = opaque;
    update();
}

void Label3D::setAutoSize(bool autoSize) {
    if (autoSize == m_autoSize) {
        return;
    }
    m_autoSize = autoSize;
    // Turning auto-size on fits at once; turning it off leaves the present size as it is.
    fitToText();
}

void Label3D::setAlignment(Qt::Alignment alignment) {
    if (alignment == m_alignment) {
        return;
    }
    // Alignment moves the text inside the widget but not its size, which is measured left and top
    // aligned, so no refit is needed.
    m_alignment = alignment;
    update();
}

void Label3D::setWordWrap(bool wordWrap) {
    if (wordWrap == m_wordWrap) {
        return;
    }
    m_wordWrap = wordWrap;
    fitToText();
    update();
}

// Room for the offset copies, so that the highlight and shadow stay inside the label.
QMargins Label3D::depthMargins() const {
    switch (m_style) {
        case Style::Raised:
            return {1, 1, 0, 0};
        case Style::RaisedHeavy:
            return {1, 1, 1, 1};
        case Style::Flat:
            break;
    }
    // A disabled flat label still needs the pixel its embossed copy takes.
    return {0, 0, 1, 1};
}

int Label3D::textFlags() const {
    return static_cast<int>(m_alignment) | (m_wordWrap ? Qt::TextWordWrap : 0);
}

int Label3D::naturalTextWidth() const {
    if (m_text.isEmpty()) {
        return 0;
    }
    // The large rectangle and the missing wrap flag mean that only line breaks in the text split
    // it, so this is the width of the widest line, whatever m_wordWrap says.
    return QFontMetrics(font())
        .boundingRect(QRect(0, 0, 10000, 10000), static_cast<int>(Qt::AlignLeft | Qt::AlignTop),
                      m_text)
        .width();
}

void Label3D::setFitWidth(int width) {
    // Zero means no limit, and a negative width counts as zero.
    m_fitWidth = std::max(width, 0);
    fitToText();
    update();
}

QSize Label3D::sizeHint() const {
    const QFontMetrics metrics(font());
    const QSize text =
        m_text.isEmpty() ? QSize(0, metrics.height())
                         : metrics
                               .boundingRect(QRect(0, 0, 10000, 10000),
                                             static_cast<int>(Qt::AlignLeft | Qt::AlignTop), m_text)
                               .size();
    const QMargins depth = depthMargins();
    // A caption is as high as a line of its font, the leading below the last line
    // included, as the system's captions are.
    const int leading = std::max(metrics.leading(), 0);
    int width = text.width() + depth.left() + depth.right();
    // The limit covers the depth margins too: a text 120 wide in Raised style asks for 121, and a
    // fit width of 100 cuts that to 100. paintEvent() then condenses the text into what is left.
    if (m_fitWidth > 0 && !m_wordWrap) {
        width = std::min(width, m_fitWidth);
    }
    return {width, text.height() + leading + depth.top() + depth.bottom()};
}

QSize Label3D::minimumSizeHint() const {
    return m_autoSize ? sizeHint() : QSize(0, 0);
}

// resize() keeps the position, so the left and top edges stay where they were.
void Label3D::fitToText() {
    if (m_autoSize) {
        resize(sizeHint());
    }
}

void Label3D::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QPalette& pal = palette();
    if (m_opaque) {
        painter.fillRect(rect(), m_backgroundColor.resolve(pal));
    }
    if (m_text.isEmpty()) {
        return;
    }
    const QMargins depth = depthMargins();
    QRect textRect = rect().marginsRemoved(depth);
    const int flags = textFlags();
    // A text wider than the room it has is drawn condensed, narrower at the same height,
    // so every character shows.
    const int natural = naturalTextWidth();
    // Scales about the left edge of the text, so that edge stays put. With 99 pixels for a text of
    // 120 the factor is 0.825; the rectangle is widened to 120 because layout happens before
    // scaling, and it lands on 99 again. The width check keeps the factor above zero.
    if (!m_wordWrap && natural > textRect.width() && textRect.width() > 0) {
        const qreal squeeze = static_cast<qreal>(textRect.width()) / natural;
        painter.translate(textRect.left(), 0);
        painter.scale(squeeze, 1.0);
        painter.translate(-textRect.left(), 0);
        textRect.setWidth(natural);
    }
    const auto drawAt = [&](int dx, int dy, const QColor& color) {
        painter.setPen(color);
        painter.drawText(textRect.translated(dx, dy), flags, m_text);
    };
    const QColor highlight = systemColor(SystemColor::BtnHighlight, pal);
    const QColor shadow = systemColor(SystemColor::BtnShadow, pal);

    // The disabled look replaces both the style's copies and the text colour.
    if (!isEnabled()) {
        // Embossed: a highlight copy one pixel down-right under the text in shadow grey.
        drawAt(1, 1, highlight);
        drawAt(0, 0, shadow);
        return;
    }
    if (m_style == Style::RaisedHeavy) {
        drawAt(1, 1, shadow);
    }
    if (m_style != Style::Flat) {
        drawAt(-1, -1, highlight);
    }
    // Drawn after the copies, so the text covers them where they overlap.
    drawAt(0, 0, m_textColor.resolve(pal));
}

void Label3D::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
    }
    QWidget::mousePressEvent(event);
}

void Label3D::mouseReleaseEvent(QMouseEvent* event) {
    // Read before the flag is cleared below. Releasing another button neither clicks nor forgets
    // the left press.
    const bool wasPressed = m_pressed && event->button() == Qt::LeftButton;
    if (event->button() == Qt::LeftButton) {
        m_pressed = false;
    }
    QWidget::mouseReleaseEvent(event);
    // A press that is dragged off the label and released outside gives no click.
    if (wasPressed && rect().contains(event->position().toPoint())) {
        emit clicked();
    }
}

void Label3D::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    switch (event->type()) {
        case QEvent::FontChange:
            fitToText();
            update();
            break;
        case QEvent::PaletteChange:
        // Colours are resolved while painting and the size does not depend on the enabled state,
        // so a repaint is enough.
        case QEvent::EnabledChange:
            update();
            break;
        default:
            break;
    }
}

}  // namespace tavrel
