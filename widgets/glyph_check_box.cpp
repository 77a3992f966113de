#include "widgets/glyph_check_box.h"

#include <array>
#include <map>
#include <utility>

#include <QAccessible>
#include <QEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include "widgets/accessibility.h"
#include "widgets/picture_utils.h"

namespace tavrel {

namespace {

constexpr int kCaptionGap = 4;

// Draws one picture in its logical 19 x 14 pixels. At its native size it is drawn pixel by
// pixel so it stays crisp; on a finer screen the box keeps its straight edges and the tick
// and question mark are drawn as smooth strokes from the finer pixels.
QImage drawGlyph(GlyphCheckBox::State state, qreal devicePixelRatio) {
    QImage image(qRound(GlyphCheckBox::kGlyphWidth * devicePixelRatio),
                 qRound(GlyphCheckBox::kGlyphHeight * devicePixelRatio), QImage::Format_ARGB32);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(QColor(128, 128, 0));  // the transparent key colour
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    const bool native = devicePixelRatio <= 1.0;

    // A 13 x 13 box at 1, 0: dark grey frame, white face with a grey inner shadow at its
    // top and left, so it reads as sunken on light and on grey backgrounds alike.
    const QRect box(1, 0, 13, 13);
    p.fillRect(box, QColor(80, 80, 80));
    p.fillRect(box.adjusted(1, 1, -1, -1), QColor(255, 255, 255));
    // Filled, not stroked, so that the shadow is a logical pixel wide at every ratio.
    const QColor innerShadow(176, 176, 176);
    p.fillRect(box.left() + 1, box.top() + 1, box.width() - 2, 1, innerShadow);
    p.fillRect(box.left() + 1, box.top() + 1, 1, box.height() - 2, innerShadow);

    const QColor blue(0, 0, 224);
    const QColor darkBlue(0, 0, 128);
    if (!native) {
        p.setRenderHint(QPainter::Antialiasing, true);
        if (state == GlyphCheckBox::State::Checked) {
            // The same tick as a stroke: down to the right, then the long stroke up.
            QPainterPath tick;
            tick.moveTo(4.2, 6.9);
            tick.lineTo(6.5, 9.2);
            tick.lineTo(12.6, 3.1);
            p.setPen(QPen(blue, 2.4, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
            p.drawPath(tick);
        } else if (state == GlyphCheckBox::State::Grayed) {
            // Hook and stem in one stroke, then the dot.
            QPainterPath hook;
            hook.moveTo(4.9, 5.6);
            hook.cubicTo(4.9, 2.6, 10.4, 2.6, 10.4, 5.2);
            hook.cubicTo(10.4, 6.8, 8.0, 6.9, 8.0, 8.9);
            p.setPen(QPen(blue, 1.9, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
            p.drawPath(hook);
            p.setPen(Qt::NoPen);
            p.setBrush(blue);
            p.drawEllipse(QPointF(8.0, 11.0), 1.1, 1.1);
        }
        p.end();
        return image;
    }
    if (state == GlyphCheckBox::State::Checked) {
        // A bold tick, its long stroke reaching up to the right.
        static constexpr std::array<std::array<int, 2>, 9> spine{
            {{4, 6}, {5, 7}, {6, 8}, {7, 7}, {8, 6}, {9, 5}, {10, 4}, {11, 3}, {12, 2}}};
        for (const auto& [x, y] : spine) {
            p.fillRect(x, y, 1, 3, blue);
        }
        p.setPen(darkBlue);
        p.drawPoint(6, 10);
        p.drawPoint(12, 2);
    } else if (state == GlyphCheckBox::State::Grayed) {
        // A question mark: hook, stem and dot.
        p.fillRect(5, 3, 5, 1, blue);
        p.fillRect(4, 4, 2, 2, blue);
        p.fillRect(9, 4, 2, 3, blue);
        p.fillRect(8, 6, 2, 1, blue);
        p.fillRect(7, 7, 2, 2, blue);
        p.fillRect(7, 10, 2, 2, blue);
    }
    p.end();
    return image;
}

}  // namespace

GlyphCheckBox::GlyphCheckBox(QWidget* parent) : QAbstractButton(parent) {
    installAccessibleInterfaces();
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_NoSystemBackground);
}

QImage GlyphCheckBox::glyph(State state, qreal devicePixelRatio) {
    return drawGlyph(state, devicePixelRatio);
}

// The pictures as drawn, olive made transparent, kept for each pixel ratio painted at.
const QImage& GlyphCheckBox::drawnGlyph(State state, qreal devicePixelRatio) {
    static std::map<std::pair<int, qreal>, QImage> drawn;
    const std::pair<int, qreal> key{static_cast<int>(state), devicePixelRatio};
    auto found = drawn.find(key);
    if (found == drawn.end()) {
        found = drawn.emplace(key, withCornerTransparency(glyph(state, devicePixelRatio))).first;
    }
    return found->second;
}

void GlyphCheckBox::setState(State state) {
    if (state == m_state) {
        return;
    }
    // Keeps the button's checked flag in step without emitting toggled(): a state set from
    // code is not a change by the user. (checkStateSet still runs; m_state is set after it.)
    const QSignalBlocker blocker(this);
    setChecked(state == State::Checked);
    m_state = state;
    update();
    announceState();
}

void GlyphCheckBox::announceState() {
    QAccessible::State changed;
    changed.checked = true;
    changed.checkStateMixed = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void GlyphCheckBox::nextCheckState() {
    State next = State::Unchecked;
    switch (m_state) {
        case State::Unchecked:
            next = m_allowGrayed ? State::Grayed : State::Checked;
            break;
        case State::Checked:
            next = State::Unchecked;
            break;
        case State::Grayed:
            next = State::Checked;
            break;
    }
    m_state = next;
    setChecked(next == State::Checked);
    m_state = next;
    update();
    announceState();
}

// setChecked() from code: follow the checked flag.
void GlyphCheckBox::checkStateSet() {
    m_state = isChecked() ? State::Checked : State::Unchecked;
    update();
}

// The whole control reacts, caption included, as a check box does.
bool GlyphCheckBox::hitButton(const QPoint& pos) const {
    return rect().contains(pos);
}

QRect GlyphCheckBox::glyphRect() const {
    return {0, (height() - kGlyphHeight) / 2, kGlyphWidth, kGlyphHeight};
}

QRect GlyphCheckBox::captionRect() const {
    const int left = kGlyphWidth + kCaptionGap;
    return {left, 0, fontMetrics().horizontalAdvance(text()) + 2, height()};
}

QSize GlyphCheckBox::sizeHint() const {
    int width = kGlyphWidth;
    if (!text().isEmpty()) {
        width += kCaptionGap + fontMetrics().horizontalAdvance(text()) + 2;
    }
    return {width, qMax(kGlyphHeight, fontMetrics().height())};
}

QSize GlyphCheckBox::minimumSizeHint() const {
    return {kNarrowWidth, kGlyphHeight};
}

void GlyphCheckBox::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    // The painter clips to the control, so a narrow box cuts off the glyph's right side.
    // At the pixel ratio of what is painted on, a screen or a picture (the engine's device,
    // which is the picture when the widget is rendered into one).
    const QPaintDevice* target =
        painter.paintEngine() != nullptr ? painter.paintEngine()->paintDevice() : painter.device();
    painter.drawImage(glyphRect().topLeft(), drawnGlyph(m_state, target->devicePixelRatio()));
    if (text().isEmpty()) {
        return;
    }
    const QRect caption = captionRect();
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(caption, static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter), text());
    if (hasFocus()) {
        // The focus mark goes round the caption, as a check box draws it.
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = caption;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void GlyphCheckBox::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange) {
        update();
    }
}

}  // namespace tavrel
