#pragma once

#include <cstdint>
#include <memory>

#include "graphics/FrameGeometry.hpp"
#include "media/ProgramFrame.hpp"

namespace quelvo {

// A graphic painted on a full 1280x720 canvas: premultiplied BGRA (Cairo's ARGB32), transparent
// where nothing was painted. It keeps only the rectangle that was painted, and whether all of
// it is opaque, so that each tick blends only that rectangle, or copies it, and a small board
// holds no frame's worth of memory.
class StillImage {
  public:
    // Takes a finished canvas, finds its painted area and keeps that part of it.
    explicit StillImage(std::shared_ptr<const ProgramFrame> canvas);

    // The painted rectangle's pixels, its top-left corner at (0, 0).
    const ProgramFrame& pixels() const { return *pixels_; }
    // Top-down pixel rows of the canvas; empty when nothing was painted.
    const FrameGeometry::PixelRect& painted() const { return painted_; }
    // Every pixel of the painted area has full alpha.
    bool opaque() const { return opaque_; }

    // The premultiplied 0xAARRGGBB value of the canvas pixel whose lower-left corner is (x, y)
    // in the program's y-up coordinates; 0 outside the painted area.
    std::uint32_t pixel(std::int32_t x, std::int32_t y) const;

  private:
    std::shared_ptr<const ProgramFrame> pixels_;
    FrameGeometry::PixelRect painted_;
    bool opaque_ = false;
};

// The 0xAARRGGBB word of a pixel of a 1280x720 frame, at y-up coordinates.
std::uint32_t framePixel(const ProgramFrame& frame, std::int32_t x, std::int32_t y);

}  // namespace quelvo
