/*
 * Stacks child widgets in horizontal lines and keeps them placed as settings or size change. The
 * setters store a value and call relayout(), which takes each visible band's line from
 * bandGeometry(), places a clipping frame there and sizes the child inside it. paintEvent() uses
 * the same bandGeometry(), so grips and separator lines stay in step with the children. Band
 * numbers are indexes into m_bands, which only grows, so a hidden band keeps its number.
 */
#include "widgets/band_container.h"

#include <QEvent>
#include <QPainter>

#include "widgets/accessibility.h"
#include "widgets/system_colors.h"
#include "widgets/window_look.h"

namespace tavrel {

BandContainer::BandContainer(QWidget* parent) : QWidget(parent) {
    installAccessibleInterfaces();
}

// The child sits in a frame of its own, which cuts it off at the band's line when it is larger.
// Reparenting hides a widget, and a frame added to a container already on screen starts hidden, so
// both are shown explicitly.
int BandContainer::addBand(QWidget* child) {
    Band band;
    band.frame = new QWidget(this);
    band.child = child;
    child->setParent(band.frame);
    child->show();
    band.frame->show();
    m_bands.append(band);
    relayout();
    updateGeometry();
    return bandCount() - 1;
}

QWidget* BandContainer::bandWidget(int band) const {
    return band >= 0 && band < bandCount() ? m_bands.at(band).child : nullptr;
}

void BandContainer::setBandVisible(int band, bool visible) {
    // The range test must come first, since at() requires a valid index. A call that changes
    // nothing stops here, without a new layout.
    if (band < 0 || band >= bandCount() || m_bands.at(band).visible == visible) {
        return;
    }
    m_bands[band].visible = visible;
    m_bands[band].frame->setVisible(visible);
    relayout();
    updateGeometry();
    update();
}

bool BandContainer::isBandVisible(int band) const {
    return band >= 0 && band < bandCount() && m_bands.at(band).visible;
}

QRect BandContainer::contentRect() const {
    // The right and bottom edges move inwards by negative offsets, so with the edge on, a 100 by
    // 70 container leaves 96 by 66 at (2, 2).
    return m_etchedEdge ? rect().adjusted(kEdgeWidth, kEdgeWidth, -kEdgeWidth, -kEdgeWidth)
                        : rect();
}

QRect BandContainer::bandGeometry(int band) const {
    if (!isBandVisible(band)) {
        return {};
    }
    int line = 0;
    for (int i = 0; i < band; ++i) {
        line += m_bands.at(i).visible ? 1 : 0;
    }
    const QRect content = contentRect();
    return {content.left(), content.top() + line * (m_bandHeight + m_bandBorder), content.width(),
            m_bandHeight};
}

void BandContainer::setBandHeight(int height) {
    if (height == m_bandHeight) {
        return;
    }
    m_bandHeight = height;
    relayout();
    updateGeometry();
    update();
}

void BandContainer::setBandBorder(int border) {
    if (border == m_bandBorder) {
        return;
    }
    m_bandBorder = border;
    relayout();
    updateGeometry();
    update();
}

void BandContainer::setGripsShown(bool shown) {
    if (shown == m_gripsShown) {
        return;
    }
    m_gripsShown = shown;
    relayout();
    update();
}

void BandContainer::setBandEndMargin(int margin) {
    if (margin == m_bandEndMargin) {
        return;
    }
    m_bandEndMargin = margin;
    relayout();
}

void BandContainer::setEtchedEdge(bool etched) {
    if (etched == m_etchedEdge) {
        return;
    }
    m_etchedEdge = etched;
    relayout();
    updateGeometry();
    update();
}

// Must run after any change to the bands, the measures or the container's size, because nothing
// else places the frames and children. Hidden bands are skipped and keep their old geometry until
// they are shown again.
void BandContainer::relayout() {
    const int margin = m_gripsShown ? kGripMargin : 0;
    for (int i = 0; i < bandCount(); ++i) {
        const Band& band = m_bands.at(i);
        if (!band.visible) {
            continue;
        }
        const QRect line = bandGeometry(i);
        const QRect inside = line.adjusted(margin, 0, -m_bandEndMargin, 0);
        band.frame->setGeometry(inside);
        // A child of fixed size keeps it (and is cut off by its line); any other fills it.
        const QSize lower = band.child->minimumSize();
        const QSize upper = band.child->maximumSize();
        // With grips on, a 200 pixel wide container leaves 191 inside: a child fixed at 100 stays
        // 100, one without limits gets 191, and one with a minimum of 250 stays 250 and is clipped
        // by its frame. The qMax keeps the upper bound from falling below the lower one, which
        // qBound requires.
        const int width = qBound(lower.width(), inside.width(), qMax(lower.width(), upper.width()));
        const int height =
            qBound(lower.height(), inside.height(), qMax(lower.height(), upper.height()));
        // Coordinates are relative to the frame, which already stands clear of the grip margin, so
        // the child starts at 0, 0.
        band.child->setGeometry(0, 0, width, height);
    }
}

QSize BandContainer::sizeHint() const {
    int lines = 0;
    int width = 0;
    for (const Band& band : m_bands) {
        if (band.visible) {
            ++lines;
            width = qMax(width, band.child->sizeHint().width());
        }
    }
    const int edge = m_etchedEdge ? 2 * kEdgeWidth : 0;
    // Borders count only between lines: two visible bands at the defaults need 2 * 32 + 2 = 66
    // pixels, or 70 with the etched edge. Without visible bands the height is 0 rather than a
    // negative border.
    const int height = lines == 0 ? 0 : lines * m_bandHeight + (lines - 1) * m_bandBorder;
    return {width + (m_gripsShown ? kGripMargin : 0) + edge, height + edge};
}

QSize BandContainer::minimumSizeHint() const {
    return {0, 0};
}

void BandContainer::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QPalette& pal = palette();
    const QColor highlight = systemColor(SystemColor::BtnHighlight, pal);
    const QColor shadow = systemColor(SystemColor::BtnShadow, pal);
    const QColor face = systemColor(SystemColor::BtnFace, pal);
    painter.fillRect(rect(), face);

    if (m_etchedEdge) {
        // Lowered outer line then raised inner line: shadow/highlight, highlight/shadow.
        drawFrame(painter, rect().adjusted(0, 0, -1, -1), shadow, shadow);
        drawFrame(painter, rect().adjusted(1, 1, 0, 0), highlight, highlight);
    }

    for (int i = 0; i < bandCount(); ++i) {
        const QRect line = bandGeometry(i);
        // bandGeometry() returns a null rectangle for a hidden band.
        if (line.isNull()) {
            continue;
        }
        if (m_gripsShown) {
            // A raised three-pixel bar in the margin, two pixels in from the line's ends.
            const QRect grip(line.left() + 3, line.top() + 2, 3, line.height() - 4);
            painter.fillRect(grip, face);
            drawFrame(painter, grip, highlight, shadow);
        }
        // The etched line is two pixels high, so a narrower border has no room for it.
        // QRect::bottom() is the last row inside the line: a band at 0 to 31 gets its shadow on
        // row 32 and its highlight on row 33, and the next band starts at 34.
        if (m_bandBorder >= 2) {
            // The etched line in the border under each band.
            const int y = line.bottom() + 1;
            painter.fillRect(line.left(), y, line.width(), 1, shadow);
            painter.fillRect(line.left(), y + 1, line.width(), 1, highlight);
        }
    }
}

void BandContainer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void BandContainer::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        // paintEvent() looks the colours up afresh each time, so a repaint is enough to take on a
        // new palette.
        update();
    }
}

}  // namespace tavrel
