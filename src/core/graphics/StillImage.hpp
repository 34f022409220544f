#pragma once

#include <cstdint>
#include <memory>

#include "graphics/FrameGeometry.hpp"
#include "media/ProgramFrame.hpp"

namespace quelvo {

// A painted graphic on a full 1280x720 canvas: premultiplied BGRA (Cairo's ARGB32), transparent
// where nothing was painted. It remembers which pixels were painted and whether all of them
// are opaque, so that each tick blends only that rectangle, or copies it.
class StillImage {
  public:
    // Takes a finished canvas and finds its painted area.
    explicit StillImage(std::shared_ptr<const ProgramFrame> pixels);

    const ProgramFrame& pixels() const { return *pixels_; }
    // Top-down pixel rows; empty when nothing was painted.
    const FrameGeometry::PixelRect& painted() const { return painted_; }
    // Every pixel of the painted area has full alpha.
    bool opaque() const { return opaque_; }

    // The premultiplied 0xAARRGGBB value of the pixel whose lower-left corner is (x, y) in the
    // program's y-up coordinates.
    std::uint32_t pixel(std::int32_t x, std::int32_t y) const;

  private:
    std::shared_ptr<const ProgramFrame> pixels_;
    FrameGeometry::PixelRect painted_;
    bool opaque_ = false;
};

// The 0xAARRGGBB word of a pixel of a 1280x720 frame, at y-up coordinates.
std::uint32_t framePixel(const ProgramFrame& frame, std::int32_t x, std::int32_t y);

}  // namespace quelvo
