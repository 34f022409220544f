/*
 * Checks a bounded history of timestamped frames that hands out the frame due at a requested time.
 * Asking for a frame also removes the older entries it passes, so the order of calls within a test
 * matters. The three arguments of frame() are the wanted time, the current time from which the
 * frame's age is measured, and the age at which it is refused.
 */
#include "graphics/PiPFrames.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace quelvo {
namespace {

// Stands in for the engine's shared frame handle.
using Frame = std::shared_ptr<const int>;
using History = PiPFrames<Frame>;

Frame frameNumbered(int number) {
    return std::make_shared<const int>(number);
}

// Unwraps both the optional and the shared handle, so tests can compare plain numbers and a
// missing frame stays nullopt.
std::optional<int> numberOf(const std::optional<Frame>& frame) {
    if (!frame) return std::nullopt;
    return **frame;
}

History threeFrames() {
    History history;
    history.append(frameNumbered(0), 10.0);
    history.append(frameNumbered(1), 10.033);
    history.append(frameNumbered(2), 10.066);
    return history;
}

TEST(PiPFrames, KeepsTheLastTwentyFrames) {
    History history;
    // A weak pointer watches frame 0 without keeping it alive. As the handle is moved into the
    // history, that holds the only owning reference, and expiry proves the entry was really
    // released.
    std::weak_ptr<const int> first;
    for (int i = 0; i < 21; ++i) {
        Frame frame = frameNumbered(i);
        if (i == 0) first = frame;
        history.append(std::move(frame), 1.0 + i / 30.0);
    }
    ASSERT_EQ(history.frames().size(), 20u);
    EXPECT_EQ(*history.frames().front().frame, 1);
    EXPECT_EQ(*history.frames().back().frame, 20);
    EXPECT_TRUE(first.expired()) << "the dropped frame is released";
}

TEST(PiPFrames, StartsOverWhenTheClockGoesBack) {
    History history = threeFrames();
    history.append(frameNumbered(3), 10.066);  // an equal time is kept
    EXPECT_EQ(history.frames().size(), 4u);
    // Time 5.0 lies before the newest 10.066, so all four older entries go and only the new frame
    // remains.
    history.append(frameNumbered(4), 5.0);
    ASSERT_EQ(history.frames().size(), 1u);
    EXPECT_EQ(*history.frames().front().frame, 4);
}

TEST(PiPFrames, IgnoresTimesThatAreNotFinite) {
    History history = threeFrames();
    // Every ordering comparison with NaN is false, so a check for time going backwards would not
    // stop it.
    history.append(frameNumbered(9), std::numeric_limits<double>::quiet_NaN());
    history.append(frameNumbered(9), std::numeric_limits<double>::infinity());
    history.append(frameNumbered(9), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(history.frames().size(), 3u);
    EXPECT_EQ(*history.frames().back().frame, 2);
}

TEST(PiPFrames, ReportsTheAgeOfTheNewestFrame) {
    // An empty history counts as infinitely old, not as fresh.
    EXPECT_EQ(History().age(100), std::numeric_limits<double>::infinity());
    const History history = threeFrames();
    EXPECT_NEAR(history.age(10.5), 10.5 - 10.066, 1e-12);
    EXPECT_EQ(history.age(10.0), 0);  // before the newest frame
    EXPECT_EQ(history.age(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(PiPFrames, PicksTheNewestFrameNotLaterThanTheTime) {
    History history = threeFrames();
    // 10.05 lies between frame 1 at 10.033 and frame 2 at 10.066, so frame 1 is returned and frame
    // 0 is dropped.
    EXPECT_EQ(numberOf(history.frame(10.05, 10.1, 1.0)), 1);
    EXPECT_EQ(history.frames().size(), 2u);
    // Returned again until a newer frame's time is reached.
    EXPECT_EQ(numberOf(history.frame(10.06, 10.1, 1.0)), 1);
    EXPECT_EQ(numberOf(history.frame(10.066, 10.1, 1.0)), 2);
    EXPECT_EQ(history.frames().size(), 1u);
    // The age comes from the second argument, not the wanted time: 10.1 - 10.066 is 0.034 s, well
    // under the limit.
    EXPECT_EQ(numberOf(history.frame(50.0, 10.1, 1.0)), 2);
}

TEST(PiPFrames, GivesNothingBeforeTheOldestFrame) {
    History history = threeFrames();
    // Nothing is due yet at 9.9, and a request that finds nothing must not remove anything.
    EXPECT_EQ(history.frame(9.9, 10.1, 1.0), std::nullopt);
    EXPECT_EQ(history.frames().size(), 3u);
    EXPECT_EQ(History().frame(10.0, 10.0, 1.0), std::nullopt);
}

TEST(PiPFrames, RefusesAFrameAsOldAsTheMaximumAge) {
    History history;
    history.append(frameNumbered(0), 10.0);
    history.append(frameNumbered(1), 12.0);
    EXPECT_EQ(history.frame(11.0, 11.0, 1.0), std::nullopt);  // exactly 1 s old
    EXPECT_EQ(numberOf(history.frame(11.0, 10.999, 1.0)), 0);
    // The entries a too-old request passed stay removed.
    EXPECT_EQ(history.frame(12.5, 13.5, 1.0), std::nullopt);
    ASSERT_EQ(history.frames().size(), 1u);
    // Frame 1 is 14.9 - 12.0 = 2.9 s old, just inside the longer limit.
    EXPECT_EQ(numberOf(history.frame(12.5, 14.9, 3.0)), 1);  // a network camera's 3 s
}

}  // namespace
}  // namespace quelvo
