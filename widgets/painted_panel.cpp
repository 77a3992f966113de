/*
 * Fills a panel with its colour and draws nested frame lines from the edge inwards, around an
 * optional child widget. The child is placed again whenever the frame or the panel's size changes.
 */
#include "widgets/painted_panel.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include "widgets/window_look.h"

namespace tavrel {

PaintedPanel::PaintedPanel(QWidget* parent) : QWidget(parent) {}

void PaintedPanel::setColor(const WidgetColor& color) {
    m_color = color;
    update();
}

void PaintedPanel::setFrame(const QList<Line>& lines) {
    m_lines = lines;
    placeInside();
    update();
}

QWidget* PaintedPanel::inside() {
    // Created on first request and owned by the panel as its Qt parent; later calls return the
    // same widget.
    if (m_inside == nullptr) {
        m_inside = new QWidget(this);
        placeInside();
    }
    return m_inside;
}

void PaintedPanel::placeInside() {
    if (m_inside != nullptr) {
        const int w = frameWidth();
        m_inside->setGeometry(rect().adjusted(w, w, -w, -w));
    }
}

void PaintedPanel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QPalette& pal = palette();
    painter.fillRect(rect(), m_color.resolve(pal));
    QRect r = rect();
    for (const Line& line : m_lines) {
        drawFrame(painter, r, line.topLeft.resolve(pal), line.bottomRight.resolve(pal));
        // Each line is drawn one pixel further in: on a 40 x 20 panel the second gets 38 x 18.
        r.adjust(1, 1, -1, -1);
    }
}

void PaintedPanel::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    // Emitted on the press itself, without waiting for the release.
    if (event->button() == Qt::LeftButton) {
        emit clicked();
    }
}

void PaintedPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeInside();
}

void PaintedPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        update();
    }
}

}  // namespace tavrel
