#include "widgets/led_switch.h"

#include <QAccessible>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>

#include "widgets/accessibility.h"

namespace tavrel {

LedSwitch::LedSwitch(QWidget* parent) : QWidget(parent) {
    installAccessibleInterfaces();
    // Clicking the lamp leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(kSize, kSize);
}

void LedSwitch::setValue(bool on) {
    if (on == m_value) {
        return;
    }
    m_value = on;
    update();
    // Lit is checked for assistive technology.
    QAccessible::State changed;
    // In this event a flag marks which state changed, not its new value, so it is set for
    // switching off too.
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

QSize LedSwitch::sizeHint() const {
    return {kSize, kSize};
}

void LedSwitch::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    // The bezel: a grey ring lit from the top left.
    QLinearGradient bezel(outer.topLeft(), outer.bottomRight());
    bezel.setColorAt(0.0, QColor(235, 235, 235));
    bezel.setColorAt(1.0, QColor(96, 96, 96));
    painter.setPen(QPen(QColor(80, 80, 80), 1.0));
    painter.setBrush(bezel);
    painter.drawEllipse(outer);

    // The lamp, brightest off-centre towards the light.
    const QColor lamp = m_value ? kLime : kRed;
    const QRectF glass = outer.adjusted(2.5, 2.5, -2.5, -2.5);
    QRadialGradient shine(glass.center() - QPointF(1.5, 1.5), glass.width() * 0.7);
    shine.setColorAt(0.0, lamp.lighter(160));
    shine.setColorAt(0.45, lamp);
    shine.setColorAt(1.0, lamp.darker(170));
    painter.setPen(QPen(lamp.darker(250), 0.8));
    painter.setBrush(shine);
    painter.drawEllipse(glass);
}

void LedSwitch::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
    }
    QWidget::mousePressEvent(event);
}

void LedSwitch::mouseReleaseEvent(QMouseEvent* event) {
    // Worked out before the flag is cleared; releasing outside the widget cancels the click.
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton) {
        m_pressed = false;
    }
    QWidget::mouseReleaseEvent(event);
    if (click) {
        emit clicked();
    }
}

void LedSwitch::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        update();
    }
}

}  // namespace tavrel
