/*
 * Flips rectangles, transforms and single heights between y-up and top-down, and cuts pixel
 * rectangles to size. The flip is its own inverse.
 */
#include "graphics/FrameGeometry.hpp"

#include <algorithm>
#include <cmath>

namespace quelvo::FrameGeometry {

double topDownY(double y) {
    return height - y;
}

Rect topDown(const Rect& yUp) {
    return {yUp.x, height - yUp.y - yUp.height, yUp.width, yUp.height};
}

// A shift up by ty = 10 with d = 1 becomes 720 - 10 - 720 = -10, ten rows towards the top.
AffineTransform topDown(const AffineTransform& t) {
    // F T F with F(x, y) = (x, H - y).
    return {t.a, -t.b, -t.c, t.d, t.tx + t.c * height, height - t.ty - t.d * height};
}

PixelRect pixels(const Rect& yUp) {
    const Rect r = topDown(yUp);
    // Edges are rounded, not sizes, so adjoining rectangles share a boundary: x 10.4 with width
    // 5.3 covers 10 to 16. A rectangle wholly outside the frame collapses to an empty one.
    const auto left = std::int32_t(std::lround(std::clamp(r.x, 0.0, double(width))));
    const auto right = std::int32_t(std::lround(std::clamp(r.maxX(), 0.0, double(width))));
    const auto top = std::int32_t(std::lround(std::clamp(r.y, 0.0, double(height))));
    const auto bottom = std::int32_t(std::lround(std::clamp(r.maxY(), 0.0, double(height))));
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

PixelRect intersection(const PixelRect& a, const PixelRect& b) {
    const std::int32_t left = std::max(a.x, b.x);
    const std::int32_t top = std::max(a.y, b.y);
    const std::int32_t right = std::min(a.x + a.width, b.x + b.width);
    const std::int32_t bottom = std::min(a.y + a.height, b.y + b.height);
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

}  // namespace quelvo::FrameGeometry
