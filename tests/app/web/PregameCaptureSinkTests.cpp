#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "media/FramePool.hpp"
#include "web/PregameCaptureSink.hpp"

namespace quelvo::web_test {
namespace {

// A 1280x720 frame of one colour, with an optional dark pixel.
struct Dot {
    int x, y;
};
FrameRef frameOf(std::uint8_t level, std::optional<Dot> dark = std::nullopt) {
    auto frame = std::make_shared<ProgramFrame>(1280, 720);
    for (int y = 0; y < frame->height(); ++y) {
        auto row = frame->row(y);
        std::fill(row.begin(), row.end(), std::byte{level});
    }
    if (dark) {
        auto* pixel = reinterpret_cast<std::uint8_t*>(frame->row(dark->y).data()) + dark->x * 4;
        pixel[1] = 0;
    }
    return frame;
}

TEST(PregameCaptureSink, TheWhiteTestLooksOnlyAtItsGrid) {
    struct Case {
        const char* name;
        FrameRef frame;
        bool unpainted;
    };
    const std::vector<Case> cases = {
        {"pure white", frameOf(255), true},
        {"white at the floor", frameOf(248), true},
        {"one step below the floor", frameOf(247), false},
        // Row 1 of 36 is y = 20, column 1 of 64 is x = 20.
        {"dark text on a sample point", frameOf(255, Dot{20, 20}), false},
        {"dark text between the points", frameOf(255, Dot{21, 21}), true},
        {"last sample row and column", frameOf(255, Dot{1260, 700}), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PregameCaptureSink::isUnpaintedWhite(*c.frame), c.unpainted) << c.name;
    }
}

TEST(PregameCaptureSink, WhiteIsHeldBackOnlyUntilTheFirstPaintedFrame) {
    auto store = std::make_shared<ProgramFrameStore>();
    int firsts = 0;
    PregameCaptureSink sink(store, [&] { ++firsts; });
    sink.accept(frameOf(255));
    EXPECT_EQ(store->latest(), nullptr);
    EXPECT_EQ(firsts, 0);

    const FrameRef painted = frameOf(10);
    sink.accept(painted);
    EXPECT_EQ(store->latest(), painted);
    EXPECT_EQ(firsts, 1);

    const FrameRef white = frameOf(255);
    sink.accept(white);
    EXPECT_EQ(store->latest(), white);
    EXPECT_EQ(firsts, 1);
}

TEST(PregameCaptureSink, NothingIsPublishedOnceDeactivated) {
    auto store = std::make_shared<ProgramFrameStore>();
    int firsts = 0;
    PregameCaptureSink sink(store, [&] { ++firsts; });
    sink.accept(frameOf(10));
    sink.deactivate();
    EXPECT_EQ(store->latest(), nullptr);
    sink.accept(frameOf(20));
    EXPECT_EQ(store->latest(), nullptr);
    EXPECT_EQ(firsts, 1);
}

}  // namespace
}  // namespace quelvo::web_test
