#pragma once

#include <iosfwd>

namespace quelvo {

// Program-frame geometry: 1280x720, origin at the lower-left corner, y growing upwards.

struct Size {
    double width = 0;
    double height = 0;

    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double minX() const { return x; }
    double minY() const { return y; }
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }

    // Grown by `amount` on every side (shrunk when negative).
    Rect outset(double amount) const;
    // True when the two share an area; rectangles that only touch along an edge do not.
    bool intersects(const Rect& other) const;

    friend bool operator==(const Rect&, const Rect&) = default;
};

// x' = a x + c y + tx, y' = b x + d y + ty.
struct AffineTransform {
    double a = 1;
    double b = 0;
    double c = 0;
    double d = 1;
    double tx = 0;
    double ty = 0;

    friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

std::ostream& operator<<(std::ostream& out, const Size& size);
std::ostream& operator<<(std::ostream& out, const Rect& rect);
std::ostream& operator<<(std::ostream& out, const AffineTransform& transform);

}  // namespace quelvo
