#include <gtest/gtest.h>

#include <cstdint>

#include "media/FramePool.hpp"

namespace quelvo {
namespace {

TEST(ProgramFrameTest, RowsStartOn64ByteBoundaries) {
    for (const auto& [width, height] :
         {std::pair{1280, 720}, std::pair{1281, 3}, std::pair{1, 1}}) {
        ProgramFrame frame(width, height);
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
    const ProgramFrame* address = writable.get();
    FrameRef published = writable;
    writable.reset();
    FrameRef reader = published;
    published.reset();
    EXPECT_EQ(pool.idleCount(), 0u) << "a reader still holds the frame";

    auto other = pool.make();
    EXPECT_NE(other.get(), address);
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
        a.reset();
        b.reset();
        EXPECT_EQ(pool.idleCount(), 1u);
        survivor = pool.make();
    }
    survivor->bytes()[0] = std::byte{1};
    survivor.reset();
}

}  // namespace
}  // namespace quelvo
