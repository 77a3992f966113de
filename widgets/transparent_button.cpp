#include "widgets/transparent_button.h"

#include <QEnterEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include "widgets/accessibility.h"
#include "widgets/picture_utils.h"
#include "widgets/system_colors.h"
#include "widgets/window_look.h"

namespace tavrel {

TransparentButton::TransparentButton(QWidget* parent) : QAbstractButton(parent) {
    installAccessibleInterfaces();
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
}

void TransparentButton::setPicture(const QImage& picture) {
    m_picture = withCornerTransparency(picture);
    m_greyPicture = greyed(m_picture);
    updateGeometry();
    update();
}

TransparentButton::Look TransparentButton::look() const {
    if (isDown()) {
        return Look::Pressed;
    }
    // Pressed here and dragged off: the pointer is no longer over the button, although
    // the grab holds back the leave event until the release.
    const bool over = m_hovered && !m_pressing;
    return over && isEnabled() ? Look::Hover : Look::Rest;
}

QSize TransparentButton::sizeHint() const {
    // The picture plus a pixel of frame and a pixel of room for the pressed shift each side.
    return m_picture.isNull() ? QSize(24, 24)
                              : m_picture.deviceIndependentSize().toSize() + QSize(4, 4);
}

void TransparentButton::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const Look now = look();
    if (!m_picture.isNull()) {
        const QImage& shown = now == Look::Rest ? m_greyPicture : m_picture;
        const QPoint shift = now == Look::Pressed ? QPoint(1, 1) : QPoint(0, 0);
        const QSize size = shown.deviceIndependentSize().toSize();
        const QPoint topLeft((width() - size.width()) / 2, (height() - size.height()) / 2);
        // A picture of a finer pixel ratio than this screen's is drawn smoothly at its size.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(QRect(topLeft + shift, size), shown);
    }
    if (now == Look::Rest) {
        return;
    }
    const QPalette& pal = palette();
    const QColor highlight = systemColor(SystemColor::BtnHighlight, pal);
    const QColor shadow = systemColor(SystemColor::BtnShadow, pal);
    drawFrame(painter, rect(), now == Look::Hover ? highlight : shadow,
              now == Look::Hover ? shadow : highlight);
}

void TransparentButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    if (!m_hovered) {
        m_hovered = true;
        update();
    }
}

void TransparentButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    if (m_hovered) {
        m_hovered = false;
        update();
    }
}

void TransparentButton::mousePressEvent(QMouseEvent* event) {
    QAbstractButton::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        m_pressing = true;
    }
}

void TransparentButton::mouseReleaseEvent(QMouseEvent* event) {
    m_pressing = false;
    if (!rect().contains(event->position().toPoint())) {
        m_hovered = false;
    }
    QAbstractButton::mouseReleaseEvent(event);
    update();
}

// The second press of a double click is a press like the first, so its release clicks.
void TransparentButton::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

void TransparentButton::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange) {
        update();
    }
}

TransparentButton* makePictureButton(QWidget* parent, const QString& name, const QRect& rect,
                                     const QString& hint, const QImage& picture) {
    auto* button = new TransparentButton(parent);
    button->setObjectName(name);
    button->setGeometry(rect);
    button->setToolTip(hint);
    button->setPicture(picture);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace tavrel
