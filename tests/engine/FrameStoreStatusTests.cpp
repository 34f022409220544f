/*
 * Checks the small value types behind the engine on their own, without the fixture or an executor.
 * They cover the status defaults, the store that passes the latest frame between threads, the
 * clock that turns host time into ticks, the replay arithmetic and the highlight draw. The clock
 * test holds the numbers that the frame loop relies on.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/EngineStatus.hpp"
#include "engine/FrameClock.hpp"
#include "engine/ProgramFrameStore.hpp"
#include "media/FramePool.hpp"
#include "replays/HighlightShuffle.hpp"
#include "replays/ReplayOptions.hpp"

namespace quelvo {
namespace {

TEST(EngineStatusTest, InitialValues) {
    const EngineStatus status;
    EXPECT_FALSE(status.running);
    EXPECT_EQ(status.camera, "Not started");
    EXPECT_EQ(status.audio, "Not started");
    EXPECT_EQ(status.secondaryCamera, "Off");
    EXPECT_EQ(status.ambient, "No input selected");
    EXPECT_EQ(status.activeCamera, CameraSlot::one);
    // Equals 80/7 s, the playback length of eight seconds at slow speed: 240 ticks at 21 frames a
    // second.
    EXPECT_DOUBLE_EQ(status.replay.clipDuration, 11.428571428571429);
    EXPECT_FALSE(status.replay.capturedOptions);
    EXPECT_FALSE(status.lastError);
    EXPECT_EQ(status.renderTiming, RenderTiming{});
    for (const CameraSignal& signal : status.cameras) {
        EXPECT_EQ(signal.message, "Off");
        EXPECT_FALSE(signal.configured);
        EXPECT_FALSE(signal.healthy);
        EXPECT_EQ(signal.format, "");
    }
}

TEST(ProgramFrameStoreTest, HoldsOneSharedReference) {
    ProgramFrameStore store;
    EXPECT_FALSE(store.latest());
    FrameRef frame = std::make_shared<ProgramFrame>(4, 4);
    store.publish(frame);
    // Publishing the same frame again replaces the stored reference with itself, so the count
    // stays at two: the test's and the store's.
    store.publish(frame);
    EXPECT_EQ(frame.use_count(), 2) << "the store holds one reference";
    EXPECT_EQ(store.latest(), frame);
    store.publish(nullptr);
    EXPECT_FALSE(store.latest());
    EXPECT_EQ(frame.use_count(), 1);
}

// The pool may reuse a frame's memory only when no reader holds it. If it came back too early, the
// writer would fill it under the reader, who would then see two values in one frame.
TEST(ProgramFrameStoreTest, ReadersSeeWholeFramesWhileTheWriterPublishes) {
    ProgramFrameStore store;
    FramePool pool(8, 8, 4);
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done) {
            const FrameRef frame = store.latest();
            if (frame) {
                // Published frames are filled before publishing: every byte carries one value.
                const auto bytes = frame->bytes();
                // A failed assertion leaves only this lambda, so the reader thread ends and the
                // join below still returns.
                ASSERT_TRUE(std::all_of(bytes.begin(), bytes.end(),
                                        [&](std::byte b) { return b == bytes[0]; }));
            }
        }
    });
    for (int i = 0; i < 20000; ++i) {
        auto frame = pool.make();
        // The value cycles through 0 to 255, so neighbouring frames differ and a mixed frame
        // shows.
        std::fill(frame->bytes().begin(), frame->bytes().end(), std::byte(i & 0xff));
        store.publish(std::move(frame));
    }
    done = true;
    reader.join();
}

TEST(FrameClockTest, TickArithmetic) {
    FrameClock clock;
    clock.start(100.15);
    EXPECT_DOUBLE_EQ(clock.epoch(), 100.0);
    EXPECT_EQ(clock.tick(), -1);
    // (101.2 - 0.15 - 100.0) x 30 is 31.5, and the floor is 31.
    EXPECT_EQ(clock.target(101.2), 31);
    EXPECT_EQ(clock.target(100.15), 0) << "the first event renders tick 0";
    EXPECT_EQ(clock.target(100.15 + 0.0333), 0);
    // NaN and huge times give no target, since converting them to an integer tick would be
    // undefined behaviour.
    EXPECT_FALSE(clock.target(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(clock.target(1e300));

    while (clock.tick() < 100) clock.advance();
    // The host time in the middle of the target's tick, half a tick away from either rounding
    // edge.
    const auto at = [&](std::int64_t target) { return clock.epoch() + 0.15 + (target + 0.5) / 30; };
    struct Case {
        std::int64_t target, missed;
        bool paused;
    };
    for (const Case& c : {Case{101, 0, false}, Case{102, 1, false}, Case{191, 90, false},
                          Case{192, 91, true}, Case{500, 399, true}}) {
        // Only asks and does not move the clock: the tick stays at 100 through all cases, so
        // missed is target - 100 - 1, and more than 90 means paused.
        const auto due = clock.due(at(c.target));
        ASSERT_TRUE(due) << c.target;
        EXPECT_EQ(due->target, c.target);
        EXPECT_EQ(due->missed, c.missed) << c.target;
        EXPECT_EQ(due->paused, c.paused) << c.target;
    }
    EXPECT_FALSE(clock.due(at(100))) << "a target equal to the tick renders nothing";
    EXPECT_FALSE(clock.due(at(50)));
    // Leaves the clock just before 192, so the next advance yields 192 itself and not 193.
    clock.skipTo(192);
    EXPECT_EQ(clock.advance(), 192);
    EXPECT_DOUBLE_EQ(clock.frameTime(30), 101.0);
}

TEST(ReplayOptionsTest, CoveredTicksAndPlaybackLength) {
    using Duration = ReplayOptions::Duration;
    using Speed = ReplayOptions::Speed;
    struct Case {
        ReplayOptions options;
        std::int64_t covered, before;
        double framesPerSecond, seconds;
    };
    // Covered ticks are seconds x 30, and the last 60 of them lie after the moment of the replay:
    // 150 - 60 = 90. Speed changes only the playback: 240 ticks at 21 a second last 80/7 s.
    const Case cases[] = {
        {{Duration::five, Speed::full}, 150, 90, 30, 5.0},
        {{Duration::eight, Speed::slow}, 240, 180, 21, 80.0 / 7.0},
        {{Duration::ten, Speed::half}, 300, 240, 15, 20.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.options.coveredTicks(), c.covered);
        EXPECT_EQ(c.options.beforeTicks(), c.before);
        EXPECT_DOUBLE_EQ(c.options.playbackFramesPerSecond(), c.framesPerSecond);
        EXPECT_DOUBLE_EQ(c.options.playbackSeconds(), c.seconds);
    }
    EXPECT_DOUBLE_EQ((ReplayOptions{Duration::eight, Speed::full}.beforeSeconds()), 6.0);
}

// A count of zero or less draws nothing. `previous` is carried over from round to round, so the
// first draw of a round is also checked against the last draw of the round before. The order may
// vary, hence the many rounds.
TEST(HighlightShuffleTest, DrawsEveryEntryOncePerRoundWithoutRepeatingAcrossRounds) {
    HighlightShuffle shuffle;
    EXPECT_FALSE(shuffle.next(0));
    EXPECT_FALSE(shuffle.next(-2));
    std::optional<int> previous;
    for (int round = 0; round < 200; ++round) {
        std::set<int> seen;
        for (int i = 0; i < 3; ++i) {
            const auto drawn = shuffle.next(3);
            ASSERT_TRUE(drawn);
            ASSERT_NE(drawn, previous) << "round " << round;
            seen.insert(*drawn);
            previous = drawn;
        }
        EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
    }
    HighlightShuffle single;
    // With a single entry a repeat cannot be avoided, so it is drawn again instead of giving
    // nothing.
    EXPECT_EQ(single.next(1), 0);
    EXPECT_EQ(single.next(1), 0);
}

}  // namespace
}  // namespace quelvo
