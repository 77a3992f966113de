#pragma once
// A short looping animation of a magnifier searching over a folder of papers, played
// first frame to last, over and over, while started. Hidden and stopped as built; its
// owner shows and hides it.

#include <functional>

#include <QImage>
#include <QList>
#include <QTimer>
#include <QWidget>

namespace tavrel {

class BusyAnimation final : public QWidget {
    Q_OBJECT

public:
    // Gives the frames of the clip, or an empty list when they cannot be had.
    using FrameSource = std::function<QList<QImage>()>;

    static constexpr int kWidth = 80;
    static constexpr int kHeight = 50;
    static constexpr int kFrameIntervalMs = 90;

    // With no source the animation plays its own drawn frames.
    explicit BusyAnimation(QWidget* parent = nullptr, FrameSource source = {});

    // The drawn frames: kWidth x kHeight logical pixels on a transparent background, at the
    // given device pixel ratio (with no source the widget's own, when it first starts).
    static QList<QImage> drawnFrames(qreal devicePixelRatio = 1.0);

    // Where the frames come from when the animation is next started (they are loaded once).
    void setFrameSource(FrameSource source);

    // Plays from the first frame; false, and nothing plays, when there are no frames.
    [[nodiscard]] bool start();
    void stop();
    bool isPlaying() const { return m_timer.isActive(); }

    int frameIndex() const { return m_frame; }
    int frameCount() const { return static_cast<int>(m_frames.size()); }

    QSize sizeHint() const override;

signals:
    // The animation has moved on to the frame of this index (and repaints it).
    void frameShown(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void advance();
    // Tells assistive technology that the busy state changed.
    void announceBusy();

    FrameSource m_source;
    QList<QImage> m_frames;
    QTimer m_timer;
    int m_frame = 0;
};

}  // namespace tavrel
