#include "graphics/StillImage.hpp"

namespace quelvo {

namespace {

const std::uint32_t* rowWords(const ProgramFrame& frame, std::int32_t row) {
    return reinterpret_cast<const std::uint32_t*>(frame.row(row).data());
}

}  // namespace

StillImage::StillImage(std::shared_ptr<const ProgramFrame> pixels) : pixels_(std::move(pixels)) {
    std::int32_t left = pixels_->width(), right = -1, top = pixels_->height(), bottom = -1;
    bool opaque = true;
    for (std::int32_t y = 0; y < pixels_->height(); ++y) {
        const std::uint32_t* row = rowWords(*pixels_, y);
        for (std::int32_t x = 0; x < pixels_->width(); ++x) {
            const std::uint32_t alpha = row[x] >> 24;
            if (alpha == 0) continue;
            if (x < left) left = x;
            if (x > right) right = x;
            if (y < top) top = y;
            bottom = y;
        }
    }
    if (right < 0) return;
    painted_ = {left, top, right - left + 1, bottom - top + 1};
    for (std::int32_t y = top; y <= bottom && opaque; ++y) {
        const std::uint32_t* row = rowWords(*pixels_, y);
        for (std::int32_t x = left; x <= right; ++x) {
            if (row[x] >> 24 != 255) {
                opaque = false;
                break;
            }
        }
    }
    opaque_ = opaque;
}

std::uint32_t StillImage::pixel(std::int32_t x, std::int32_t y) const {
    return framePixel(*pixels_, x, y);
}

std::uint32_t framePixel(const ProgramFrame& frame, std::int32_t x, std::int32_t y) {
    // The row whose top edge lies at y + 1.
    return rowWords(frame, std::int32_t(FrameGeometry::topDownY(y + 1)))[x];
}

}  // namespace quelvo
