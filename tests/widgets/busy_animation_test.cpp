/*
 * Checks when an animation plays, in what order its frames come and how often they are loaded. The
 * tests wait through QTest, which keeps the event loop running so that frames can advance. A
 * loader function passed to the constructor lets a test supply no frames or count the loads.
 */
#include "widgets/busy_animation.h"

#include <set>

#include <QTest>

#include <gtest/gtest.h>

namespace tavrel {
namespace {

TEST(BusyAnimation, HiddenAndStoppedAsBuilt) {
    QWidget window;
    auto* animation = new BusyAnimation(&window);
    // Showing a window also shows its children unless they were hidden explicitly, so this proves
    // that the animation hides itself.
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

    std::set<int> seen;
    bool wrapped = false;
    int last = 0;
    const bool done = QTest::qWaitFor(
        [&] {
            const int now = animation.frameIndex();
            // A frame number lower than the last one seen means that the sequence has begun again.
            wrapped = wrapped || now < last;
            last = now;
            seen.insert(now);
            return wrapped;
        },
        animation.frameCount() * BusyAnimation::kFrameIntervalMs * 4 + 2000);
    EXPECT_TRUE(done);
    EXPECT_EQ(static_cast<int>(seen.size()), animation.frameCount());

    animation.stop();
    EXPECT_FALSE(animation.isPlaying());
    const int stoppedAt = animation.frameIndex();
    // Three intervals are long enough for a timer that is still running to move the frame.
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
    // Waits until the animation has left the first frames; otherwise the index 0 after the restart
    // would prove nothing.
    EXPECT_TRUE(QTest::qWaitFor([&] { return animation.frameIndex() > 1; }, 5000));
    animation.stop();
    ASSERT_TRUE(animation.start());
    EXPECT_EQ(animation.frameIndex(), 0);
    // The second start uses the frames already loaded.
    EXPECT_EQ(loads, 1);
}

TEST(BusyAnimation, DrawnFramesAreDistinct80By50Pictures) {
    const QList<QImage> frames = BusyAnimation::drawnFrames();
    ASSERT_GE(frames.size(), 8);
    for (int i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames.at(i).size(), QSize(80, 50));
        // The modulo compares the last frame with the first, so the step at the wrap is covered
        // too.
        EXPECT_NE(frames.at(i), frames.at((i + 1) % frames.size())) << i;
    }
}

}  // namespace
}  // namespace tavrel
