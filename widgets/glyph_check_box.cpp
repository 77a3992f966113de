#include "widgets/glyph_check_box.h"

#include <array>

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include "widgets/picture_utils.h"

namespace tavrel {

namespace {

constexpr int kCaptionGap = 4;

// Draws one picture pixel by pixel so it stays crisp at its native size.
QImage drawGlyph(GlyphCheckBox::State state) {
    QImage image(GlyphCheckBox::kGlyphWidth, GlyphCheckBox::kGlyphHeight, QImage::Format_ARGB32);
    image.fill(QColor(128, 128, 0));  // the transparent key colour
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);

    // A 13 x 13 box at 1, 0: dark grey frame, white face with a grey inner shadow at its
    // top and left, so it reads as sunken on light and on grey backgrounds alike.
    const QRect box(1, 0, 13, 13);
    p.fillRect(box, QColor(80, 80, 80));
    p.fillRect(box.adjusted(1, 1, -1, -1), QColor(255, 255, 255));
    p.setPen(QColor(176, 176, 176));
    p.drawLine(box.left() + 1, box.top() + 1, box.right() - 1, box.top() + 1);
    p.drawLine(box.left() + 1, box.top() + 1, box.left() + 1, box.bottom() - 1);

    const QColor blue(0, 0, 224);
    const QColor darkBlue(0, 0, 128);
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
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_NoSystemBackground);
}

QImage GlyphCheckBox::glyph(State state) {
    static const std::array<QImage, 3> glyphs{drawGlyph(State::Unchecked),
                                              drawGlyph(State::Checked), drawGlyph(State::Grayed)};
    return glyphs.at(static_cast<std::size_t>(state));
}

// The pictures as drawn: olive made transparent.
const QImage& GlyphCheckBox::drawnGlyph(State state) {
    static const std::array<QImage, 3> glyphs{withCornerTransparency(glyph(State::Unchecked)),
                                              withCornerTransparency(glyph(State::Checked)),
                                              withCornerTransparency(glyph(State::Grayed))};
    return glyphs.at(static_cast<std::size_t>(state));
}

void GlyphCheckBox::setState(State state) {
    if (state == m_state) {
        return;
    }
    // Keep the button's checked flag in step without a second round through checkStateSet.
    const QSignalBlocker blocker(this);
    setChecked(state == State::Checked);
    m_state = state;
    update();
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
    painter.drawImage(glyphRect().topLeft(), drawnGlyph(m_state));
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
