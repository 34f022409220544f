/*
 * Crops a finished canvas to the smallest rectangle holding every pixel that is not fully
 * transparent, and notes whether that rectangle is opaque throughout. Rows are stored top down,
 * while the pixel lookups take y from the bottom and convert it. Pixels are read as 32-bit words
 * with alpha in the top byte.
 */
#include "graphics/StillImage.hpp"

#include <algorithm>
#include <cstring>

namespace quelvo {

namespace {

const std::uint32_t* rowWords(const ProgramFrame& frame, std::int32_t row) {
    return reinterpret_cast<const std::uint32_t*>(frame.row(row).data());
}

}  // namespace

StillImage::StillImage(std::shared_ptr<const ProgramFrame> canvas) {
    // Starting values lie outside the frame on the opposite sides, so the first painted pixel sets
    // all four bounds and right stays -1 if there is none.
    std::int32_t left = canvas->width(), right = -1, top = canvas->height(), bottom = -1;
    for (std::int32_t y = 0; y < canvas->height(); ++y) {
        const std::uint32_t* row = rowWords(*canvas, y);
        for (std::int32_t x = 0; x < canvas->width(); ++x) {
            if (row[x] >> 24 == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            if (y < top) top = y;
            bottom = y;
        }
    }
    // A fully transparent canvas keeps a single cleared pixel, so pixels_ still points to a frame.
    if (right < 0) {
        auto blank = std::make_shared<ProgramFrame>(1, 1);
        std::memset(blank->bytes().data(), 0, blank->bytes().size());
        pixels_ = std::move(blank);
        return;
    }
    // Both bounds are inclusive, hence the + 1: columns 10 to 12 give a width of 3.
    painted_ = {left, top, right - left + 1, bottom - top + 1};
    opaque_ = true;
    for (std::int32_t y = top; y <= bottom && opaque_; ++y) {
        const std::uint32_t* row = rowWords(*canvas, y);
        opaque_ = std::all_of(row + left, row + right + 1,
                              [](std::uint32_t pixel) { return pixel >> 24 == 255; });
    }
    // When paint reaches all four edges the canvas is shared instead of copied. It is moved from
    // here, so nothing after this may use it.
    if (painted_ == FrameGeometry::PixelRect{0, 0, canvas->width(), canvas->height()}) {
        pixels_ = std::move(canvas);
        return;
    }
    auto kept = std::make_shared<ProgramFrame>(painted_.width, painted_.height);
    for (std::int32_t y = 0; y < painted_.height; ++y) {
        // Offsets are in bytes, four to a pixel: left = 10 skips 40.
        std::memcpy(kept->row(y).data(), canvas->row(top + y).data() + std::size_t(left) * 4,
                    std::size_t(painted_.width) * 4);
    }
    pixels_ = std::move(kept);
}

std::uint32_t StillImage::pixel(std::int32_t x, std::int32_t y) const {
    const auto row = std::int32_t(FrameGeometry::topDownY(y + 1));
    // Must come before the read, since pixels_ holds only the cropped part and its indices are
    // relative to the corner of painted_.
    if (!painted_.contains(x, row)) return 0;
    return rowWords(*pixels_, row - painted_.y)[x - painted_.x];
}

std::uint32_t framePixel(const ProgramFrame& frame, std::int32_t x, std::int32_t y) {
    // The row whose top edge lies at y + 1.
    return rowWords(frame, std::int32_t(FrameGeometry::topDownY(y + 1)))[x];
}

}  // namespace quelvo
