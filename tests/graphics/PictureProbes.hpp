#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>

#include "base/ByteEncoding.hpp"
#include "graphics/Geometry.hpp"
#include "graphics/StillImage.hpp"
#include "media/ProgramFrame.hpp"

namespace quelvo {

// An opaque colour as its 0xAARRGGBB word, printed as #RRGGBB.
struct Argb {
    std::uint32_t value;
    friend bool operator==(const Argb&, const Argb&) = default;
};
std::ostream& operator<<(std::ostream& out, const Argb& color);

// Within `tolerance` per channel: resampling and text shading move a colour by a step or two.
bool near(Argb a, Argb b);
bool nearWithin(Argb a, Argb b, int tolerance);
Argb rgb(double red, double green, double blue);

Argb at(const ProgramFrame& frame, int x, int y);
Argb at(const StillImage& image, int x, int y);
// Pixels in the y-up rectangle whose colour is within `tolerance` of `color`.
int countNear(const StillImage& image, const Rect& rect, Argb color, int tolerance = 40);

// A frame of any size filled with one opaque colour.
std::shared_ptr<ProgramFrame> solidFrame(int width, int height, std::uint32_t argb);
// A PNG file of one opaque colour.
Bytes solidPng(int width, int height, std::uint32_t argb);

void writePng(const ProgramFrame& frame, const std::filesystem::path& path);

}  // namespace quelvo
