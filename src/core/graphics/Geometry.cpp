/*
 * Works out grown rectangles and overlaps for the layout code and prints the geometry types as
 * text.
 */
#include "graphics/Geometry.hpp"

#include <algorithm>
#include <ostream>

namespace quelvo {

Rect Rect::outset(double amount) const {
    // The corner moves out by one amount and the size grows by two, so {10, 10, 100, 50} outset by
    // 3 becomes {7, 7, 106, 56}.
    return {x - amount, y - amount, width + 2 * amount, height + 2 * amount};
}

bool Rect::intersects(const Rect& other) const {
    const double left = std::max(minX(), other.minX());
    const double right = std::min(maxX(), other.maxX());
    const double bottom = std::max(minY(), other.minY());
    const double top = std::min(maxY(), other.maxY());
    // Strict comparisons make edges that merely meet, where left equals right, count as no
    // overlap.
    return left < right && bottom < top;
}

std::ostream& operator<<(std::ostream& out, const Size& size) {
    return out << size.width << " x " << size.height;
}

std::ostream& operator<<(std::ostream& out, const Rect& rect) {
    return out << "(" << rect.x << ", " << rect.y << ", " << rect.width << ", " << rect.height
               << ")";
}

std::ostream& operator<<(std::ostream& out, const AffineTransform& t) {
    return out << "[" << t.a << " " << t.b << " " << t.c << " " << t.d << " " << t.tx << " " << t.ty
               << "]";
}

}  // namespace quelvo
