/*
 * Checks the animation through its visible state, its playing flag, its frame index and the
 * frameShown signal. Frames move on by a timer, so the tests that play them run the event loop
 * through QTest::qWaitFor and QTest::qWait; without it the index would stand still. Two tests pass
 * their own frame loader to the constructor, one that returns no frames and one that counts its
 * calls.
 */
#include "widgets/busy_animation.h"

#include <vector>

#include <QTest>

#include <gtest/gtest.h>

namespace tavrel {
namespace {

TEST(BusyAnimation, HiddenAndStoppedAsBuilt) {
    QWidget window;
    auto* animation = new BusyAnimation(&window);
    // Showing a window also shows its children unless they were hidden explicitly, so the
    // animation must have hidden itself.
    window.show();
    EXPECT_FALSE(animation->isVisible());
    EXPECT_FALSE(animation->isPlaying());
    EXPECT_EQ(animation->size(), QSize(80, 50));
}

TEST(BusyAnimation, FramesAdvanceWhileStartedAndWrapAround) {
    BusyAnimation animation;
    animation.show();
    ASSERT_TRUE(animation.start());
    EXPECT_TRUE(animation.isPlaying());
    EXPECT_EQ(animation.frameIndex(), 0);
    ASSERT_GT(animation.frameCount(), 1);

    // Every frame the animation moves on to, in order: however late the machine lets its
    // timer fire, it shows each frame once, then the first again. The bound only ends a
    // test whose animation never wraps.
    std::vector<int> shown;
    QObject::connect(&animation, &BusyAnimation::frameShown,
                     [&shown](int index) { shown.push_back(index); });
    const bool wrapped = QTest::qWaitFor(
        [&] { return static_cast<int>(shown.size()) >= animation.frameCount(); }, 60000);
    ASSERT_TRUE(wrapped);
    for (int i = 0; i < animation.frameCount(); ++i) {
        // Frame 0 is already up when the signal is connected, so the record starts at 1: eight
        // frames give 1 to 7, then 0.
        EXPECT_EQ(shown[static_cast<std::size_t>(i)], (i + 1) % animation.frameCount());
    }

    animation.stop();
    EXPECT_FALSE(animation.isPlaying());
    const int stoppedAt = animation.frameIndex();
    // Three intervals are time enough for a timer still running to change the index.
    QTest::qWait(3 * BusyAnimation::kFrameIntervalMs);
    EXPECT_EQ(animation.frameIndex(), stoppedAt);
}

TEST(BusyAnimation, StartFailsWhenTheFramesCannotBeLoaded) {
    BusyAnimation animation(nullptr, [] { return QList<QImage>(); });
    EXPECT_FALSE(animation.start());
    EXPECT_FALSE(animation.isPlaying());
}

TEST(BusyAnimation, RestartBeginsAtTheFirstFrame) {
    int loads = 0;
    BusyAnimation animation(nullptr, [&loads] {
        ++loads;
        return BusyAnimation::drawnFrames();
    });
    ASSERT_TRUE(animation.start());
    // Getting past frame 1 first makes the 0 after the second start a real reset.
    EXPECT_TRUE(QTest::qWaitFor([&] { return animation.frameIndex() > 1; }, 5000));
    animation.stop();
    ASSERT_TRUE(animation.start());
    EXPECT_EQ(animation.frameIndex(), 0);
    // Two starts with one load: the frames are kept over stop().
    EXPECT_EQ(loads, 1);
}

TEST(BusyAnimation, DrawnFramesAreDistinct80By50Pictures) {
    const QList<QImage> frames = BusyAnimation::drawnFrames();
    ASSERT_GE(frames.size(), 8);
    for (int i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames.at(i).size(), QSize(80, 50));
        // The modulo also compares the last frame with the first, its neighbour when the animation
        // wraps.
        EXPECT_NE(frames.at(i), frames.at((i + 1) % frames.size())) << i;
    }
}

}  // namespace
}  // namespace tavrel
