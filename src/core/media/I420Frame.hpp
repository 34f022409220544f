#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "media/FramePool.hpp"
#include "media/ProgramFrame.hpp"

namespace quelvo {

// A picture in 8-bit 4:2:0 planar YUV (BT.601, limited range), as the video encoders take it.
// The program frame is converted once per tick and the result shared, read-only, by every
// encoder that needs it.
class I420Frame {
  public:
    // The planes are left as the memory came: a picture is written in full before it is read.
    I420Frame(std::int32_t width, std::int32_t height);

    // Converts a BGRA frame of even width and height.
    static std::shared_ptr<const I420Frame> fromBGRA(const ProgramFrame& frame);
    // The same, into a frame of `pool`, as on every tick.
    static std::shared_ptr<const I420Frame> fromBGRA(const ProgramFrame& frame,
                                                     FramePoolOf<I420Frame>& pool);

    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    std::int32_t chromaWidth() const { return (width_ + 1) / 2; }
    std::int32_t chromaHeight() const { return (height_ + 1) / 2; }

    // Rows are tightly packed: a plane's stride is its width.
    std::span<std::uint8_t> y() { return {bytes_.get(), lumaSize()}; }
    std::span<std::uint8_t> u() { return {bytes_.get() + lumaSize(), chromaSize()}; }
    std::span<std::uint8_t> v() { return {bytes_.get() + lumaSize() + chromaSize(), chromaSize()}; }
    std::span<const std::uint8_t> y() const { return {bytes_.get(), lumaSize()}; }
    std::span<const std::uint8_t> u() const { return {bytes_.get() + lumaSize(), chromaSize()}; }
    std::span<const std::uint8_t> v() const {
        return {bytes_.get() + lumaSize() + chromaSize(), chromaSize()};
    }

  private:
    void convert(const ProgramFrame& frame);
    std::size_t lumaSize() const { return std::size_t(width_) * std::size_t(height_); }
    std::size_t chromaSize() const {
        return std::size_t(chromaWidth()) * std::size_t(chromaHeight());
    }

    std::int32_t width_;
    std::int32_t height_;
    std::unique_ptr<std::uint8_t[]> bytes_;
};

using I420FrameRef = std::shared_ptr<const I420Frame>;
using I420FramePool = FramePoolOf<I420Frame>;

}  // namespace quelvo
