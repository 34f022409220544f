/*
 * Checks the memory layout of video frames and the pool that reuses them. A frame is written
 * through a shared pointer and then read through FrameRef copies; when the last of these goes, it
 * returns to the pool's idle frames or is freed. The idle frames are limited by a maximum and
 * shrink when a run of requests did without them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "media/FramePool.hpp"

namespace quelvo {
namespace {

TEST(ProgramFrameTest, RowsStartOn64ByteBoundaries) {
    for (const auto& [width, height] :
         {std::pair{1280, 720}, std::pair{1281, 3}, std::pair{1, 1}}) {
        ProgramFrame frame(width, height);
        // Rows are padded where needed: 1281 pixels take 5124 bytes and get at least 5184, while
        // 1280 take 5120, already 80 * 64.
        EXPECT_EQ(frame.bytesPerRow() % 64, 0u);
        EXPECT_GE(frame.bytesPerRow(), std::size_t(width) * 4);
        for (int y = 0; y < height; ++y) {
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(frame.row(y).data()) % 64, 0u);
        }
    }
    EXPECT_EQ(ProgramFrame(1280, 720).bytesPerRow(), 5120u);
    EXPECT_THROW(ProgramFrame(0, 720), std::invalid_argument);
}

TEST(FramePoolTest, RecyclesOnlyAfterTheLastReaderLetsGo) {
    FramePool pool;
    auto writable = pool.make();
    EXPECT_EQ(writable->width(), 1280);
    EXPECT_EQ(writable->height(), 720);
    // A raw pointer remembers which frame this was without keeping it in use.
    const ProgramFrame* address = writable.get();
    FrameRef published = writable;
    writable.reset();
    FrameRef reader = published;
    published.reset();
    EXPECT_EQ(pool.idleCount(), 0u) << "a reader still holds the frame";

    auto other = pool.make();
    EXPECT_NE(other.get(), address);
    // The release order matters: the first frame is let go last, so it is the one handed out next.
    other.reset();
    reader.reset();
    EXPECT_EQ(pool.idleCount(), 2u);
    EXPECT_EQ(pool.createdCount(), 2u);
    auto reused = pool.make();
    EXPECT_EQ(reused.get(), address) << "the most recently released frame is reused first";
    EXPECT_EQ(pool.createdCount(), 2u);
}

TEST(FramePoolTest, FramesOutliveThePoolAndIdleFramesAreBounded) {
    std::shared_ptr<ProgramFrame> survivor;
    {
        FramePool pool(16, 16, 1);
        auto a = pool.make();
        auto b = pool.make();
        // With room for one idle frame, the first release fills the pool and the second frame is
        // freed.
        a.reset();
        b.reset();
        EXPECT_EQ(pool.idleCount(), 1u);
        survivor = pool.make();
    }
    // The pool is gone here, so writing to the frame and releasing it must not depend on it.
    survivor->bytes()[0] = std::byte{1};
    survivor.reset();
}

TEST(FramePoolTest, FramesABurstLeftIdleAreFreedOnceAWindowWentByWithoutThem) {
    FramePool pool(16, 16, 8);
    {
        std::vector<FrameRef> burst;
        // Holding all five at once forces five separate frames; the end of the scope releases them
        // together.
        for (int index = 0; index < 5; ++index) burst.push_back(pool.make());
    }
    ASSERT_EQ(pool.idleCount(), 5u);
    const auto steadyPictures = [&pool](std::size_t count) {
        // Each picture is released before the next request, so one frame at a time is in use.
        for (std::size_t index = 0; index < count; ++index) FrameRef picture = pool.make();
    };
    // The window of the burst itself needed every frame.
    steadyPictures(FramePool::decayWindow - 5);
    EXPECT_EQ(pool.idleCount(), 5u);
    steadyPictures(FramePool::decayWindow - 1);
    EXPECT_EQ(pool.idleCount(), 5u) << "nothing goes before a whole window went by without it";
    steadyPictures(1);
    EXPECT_EQ(pool.idleCount(), 2u) << "the one in use and one spare stay";
    steadyPictures(2 * FramePool::decayWindow);
    EXPECT_EQ(pool.idleCount(), 2u);
    EXPECT_EQ(pool.createdCount(), 5u) << "the steady pictures never needed a new frame";
}

}  // namespace
}  // namespace quelvo
