#pragma once

#include <cstdint>

#include "graphics/Geometry.hpp"

namespace quelvo {

// The one bridge between the program's y-up geometry (origin at the lower-left corner) and the
// top-down rows of pixel memory: y_top = 720 - y - h.
namespace FrameGeometry {

inline constexpr std::int32_t width = 1280;
inline constexpr std::int32_t height = 720;

// Whole pixels in memory order: row `y` counted from the top.
struct PixelRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    bool empty() const { return width <= 0 || height <= 0; }
    bool contains(std::int32_t column, std::int32_t row) const {
        return column >= x && column < x + width && row >= y && row < y + height;
    }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

double topDownY(double y);
Rect topDown(const Rect& yUp);
// The same mapping expressed for top-down coordinates.
AffineTransform topDown(const AffineTransform& yUp);
// The pixels whose centres lie inside the rectangle, cut to the frame.
PixelRect pixels(const Rect& yUp);
PixelRect intersection(const PixelRect& a, const PixelRect& b);

}  // namespace FrameGeometry

}  // namespace quelvo
