#include "widgets/busy_animation.h"

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <utility>

#include <QAccessible>
#include <QPainter>
#include <QPainterPath>

#include "widgets/accessibility.h"

namespace tavrel {

namespace {

constexpr int kFrameCount = 16;

// A transparent picture of the clip's size at the given device pixel ratio, so that it is
// drawn from as many pixels as the screen shows.
QImage blankFrame(qreal devicePixelRatio) {
    QImage image(qRound(BusyAnimation::kWidth * devicePixelRatio),
                 qRound(BusyAnimation::kHeight * devicePixelRatio),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    return image;
}

// A closed outline through the points, drawn one pixel wide and filled.
void drawShape(QPainter& p, std::initializer_list<QPointF> points, const QColor& outline,
               const QColor& fill) {
    QPainterPath path;
    path.moveTo(*points.begin());
    for (auto it = points.begin() + 1; it != points.end(); ++it) {
        path.lineTo(*it);
    }
    path.closeSubpath();
    p.setPen(QPen(outline, 1));
    p.setBrush(fill);
    p.drawPath(path);
}

// The still part of every frame: an open folder with two sheets of written paper.
QImage drawFolderScene(qreal devicePixelRatio) {
    QImage scene = blankFrame(devicePixelRatio);
    QPainter p(&scene);
    p.setRenderHint(QPainter::Antialiasing, true);

    const QColor outline(112, 84, 16);
    // Back of the folder with its tab.
    drawShape(p, {{14, 46}, {14, 17}, {16, 15}, {27, 15}, {30, 18}, {64, 18}, {66, 20}, {66, 46}},
              outline, QColor(214, 170, 52));

    // Two sheets standing out of the folder, each with lines of writing.
    const auto sheet = [&](QRectF r, qreal angle) {
        p.save();
        p.translate(r.center());
        p.rotate(angle);
        p.translate(-r.center());
        p.setPen(QPen(QColor(120, 120, 120), 1));
        p.setBrush(QColor(255, 255, 255));
        p.drawRect(r);
        p.setPen(QPen(QColor(40, 60, 150), 1));
        for (qreal y = r.top() + 4; y < r.bottom() - 2; y += 3) {
            p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3 - std::fmod(y, 5.0), y));
        }
        p.restore();
    };
    sheet(QRectF(21.5, 12.5, 26, 28), -6);
    sheet(QRectF(34.5, 10.5, 26, 30), 5);

    // Front of the folder, tilted open.
    drawShape(p, {{12, 46}, {17, 27}, {70, 27}, {66, 46}}, outline, QColor(240, 200, 80));
    p.setPen(QPen(QColor(255, 228, 140), 1));
    p.drawLine(QPointF(18, 28.5), QPointF(68.5, 28.5));
    p.end();
    return scene;
}

// One frame: the scene with the magnifier at step n of its round over the papers; the
// lens shows what is under it enlarged.
QImage drawFrame(const QImage& scene, int n) {
    const double t = 2.0 * std::numbers::pi * n / kFrameCount;
    const QPointF lens(40.0 + 17.0 * std::cos(t), 21.0 + 7.0 * std::sin(t));
    constexpr double radius = 9.0;

    QImage frame = scene.copy();
    QPainter p(&frame);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);

    // Handle, down and to the right of the lens.
    const QPointF dir(std::cos(std::numbers::pi / 4), std::sin(std::numbers::pi / 4));
    const QPointF handleStart = lens + dir * (radius + 1.0);
    const QPointF handleEnd = lens + dir * (radius + 12.0);
    p.setPen(QPen(QColor(60, 30, 10), 5.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(handleStart, handleEnd);
    p.setPen(QPen(QColor(150, 80, 30), 3.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(handleStart, handleEnd);

    // The enlarged view inside the glass.
    QPainterPath glass;
    glass.addEllipse(lens, radius, radius);
    p.save();
    p.setClipPath(glass);
    p.fillPath(glass, QColor(235, 245, 255));
    p.translate(lens);
    p.scale(1.7, 1.7);
    p.translate(-lens);
    p.drawImage(0, 0, scene);
    p.restore();
    p.fillPath(glass, QColor(150, 200, 255, 60));

    // A glint and the rim.
    p.setPen(QPen(QColor(255, 255, 255, 200), 1.5, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(lens.x() - radius + 3, lens.y() - radius + 3, 2 * radius - 6, 2 * radius - 6),
              100 * 16, 70 * 16);
    p.setPen(QPen(QColor(50, 50, 60), 2.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(lens, radius, radius);
    p.end();
    return frame;
}

}  // namespace

BusyAnimation::BusyAnimation(QWidget* parent, FrameSource source)
    : QWidget(parent),
      m_source(source ? std::move(source)
                      : FrameSource([this] { return drawnFrames(devicePixelRatioF()); })) {
    installAccessibleInterfaces();
    setFixedSize(kWidth, kHeight);
    m_timer.setInterval(kFrameIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &BusyAnimation::advance);
    hide();
}

QList<QImage> BusyAnimation::drawnFrames(qreal devicePixelRatio) {
    const QImage scene = drawFolderScene(devicePixelRatio);
    QList<QImage> frames;
    frames.reserve(kFrameCount);
    for (int n = 0; n < kFrameCount; ++n) {
        frames.append(drawFrame(scene, n));
    }
    return frames;
}

void BusyAnimation::setFrameSource(FrameSource source) {
    m_source = std::move(source);
    m_frames.clear();
}

bool BusyAnimation::start() {
    // The clip is opened when first played, as a file-backed clip would be.
    if (m_frames.isEmpty()) {
        m_frames = m_source();
    }
    if (m_frames.isEmpty()) {
        return false;
    }
    m_frame = 0;
    m_timer.start();
    update();
    announceBusy();
    return true;
}

void BusyAnimation::stop() {
    const bool wasPlaying = m_timer.isActive();
    m_timer.stop();
    if (wasPlaying) {
        announceBusy();
    }
}

void BusyAnimation::announceBusy() {
    QAccessible::State changed;
    changed.busy = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void BusyAnimation::advance() {
    m_frame = (m_frame + 1) % frameCount();
    update();
    emit frameShown(m_frame);
}

QSize BusyAnimation::sizeHint() const {
    return {kWidth, kHeight};
}

void BusyAnimation::paintEvent(QPaintEvent* /*event*/) {
    if (m_frames.isEmpty()) {
        return;
    }
    QPainter painter(this);
    const QImage& frame = m_frames.at(m_frame);
    // Centred, as the clip is shown in its control; a frame of a finer pixel ratio than the
    // screen's is drawn at its logical size.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QSize size = frame.deviceIndependentSize().toSize();
    painter.drawImage(
        QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size), frame);
}

}  // namespace tavrel
