/*
 * Draws panel edges by hand and reports presses on one kind of panel. BevelPanel fills itself with
 * its colour, then paints up to two one-pixel bevels from the edge inwards; its setters store
 * values and ask for a repaint, so painting works from the members alone. StripFrame has a fixed
 * etched edge and keeps a child widget fitted to the area within it.
 */
#include "app/bevel_panel.h"

#include <QMouseEvent>
#include <QPainter>

#include "widgets/system_colors.h"
#include "widgets/window_look.h"

namespace tavrel {

namespace {

void drawBevel(QPainter& painter, const QRect& r, BevelPanel::Bevel bevel, const QPalette& pal) {
    if (bevel == BevelPanel::Bevel::None) {
        return;
    }
    const QColor light = systemColor(SystemColor::BtnHighlight, pal);
    const QColor dark = systemColor(SystemColor::BtnShadow, pal);
    const QColor topLeft = bevel == BevelPanel::Bevel::Raised ? light : dark;
    const QColor bottomRight = bevel == BevelPanel::Bevel::Raised ? dark : light;
    drawFrame(painter, r, topLeft, bottomRight);
}

}  // namespace

BevelPanel::BevelPanel(QWidget* parent) : QWidget(parent) {}

void BevelPanel::setColor(const WidgetColor& color) {
    m_color = color;
    update();
}

void BevelPanel::setBevels(Bevel outer, Bevel inner) {
    m_outer = outer;
    m_inner = inner;
    update();
}

void BevelPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), m_color.resolve(palette()));
    QRect r = rect();
    drawBevel(painter, r, m_outer, palette());
    // The inner bevel moves in by one pixel only when an outer one was drawn; with Bevel::None
    // outside, it lies on the panel's own edge.
    if (m_outer != Bevel::None) {
        r.adjust(1, 1, -1, -1);
    }
    drawBevel(painter, r, m_inner, palette());
}

void BevelPanel::mousePressEvent(QMouseEvent* event) {
    // The base class ignores the press, so it also travels on to the parent widget. The signal
    // comes with the press and does not wait for the release.
    QWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        emit clicked();
    }
}

StripFrame::StripFrame(QWidget* parent) : QWidget(parent), m_inside(new QWidget(this)) {
    m_inside->move(kEdge, kEdge);
}

void StripFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // With kEdge at 2, a strip of 100 by 30 gives the child 96 by 26 at (2, 2).
    m_inside->setGeometry(rect().adjusted(kEdge, kEdge, -kEdge, -kEdge));
}

void StripFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& pal = palette();
    painter.fillRect(rect(), systemColor(SystemColor::BtnFace, pal));
    const QColor light = systemColor(SystemColor::BtnHighlight, pal);
    const QColor dark = systemColor(SystemColor::BtnShadow, pal);
    // Etched: a lowered outer line and a raised inner one.
    const QRect outer = rect();
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    painter.setPen(dark);
    painter.drawLine(outer.topLeft(), outer.topRight());
    painter.drawLine(outer.topLeft(), outer.bottomLeft());
    painter.drawLine(inner.bottomLeft(), inner.bottomRight());
    painter.drawLine(inner.topRight(), inner.bottomRight());
    painter.setPen(light);
    // The light inner lines stop one pixel short, which leaves the inner top right and bottom left
    // corners dark.
    painter.drawLine(inner.topLeft(), inner.topRight() - QPoint(1, 0));
    painter.drawLine(inner.topLeft(), inner.bottomLeft() - QPoint(0, 1));
    painter.drawLine(outer.bottomLeft(), outer.bottomRight());
    painter.drawLine(outer.topRight(), outer.bottomRight());
}

}  // namespace tavrel
