#include "graphics/FrameCompositor.hpp"

#include <libyuv/scale_argb.h>
#include <pixman.h>

#include <algorithm>
#include <cstring>

namespace quelvo::FrameCompositor {

namespace {

// Bilinear sampling reads 2x2 pixels per output pixel: fine up to halving the picture.
constexpr double maximumBilinearReduction = 2;

std::uint32_t* words(ProgramFrame& frame) {
    return reinterpret_cast<std::uint32_t*>(frame.bytes().data());
}

int strideWords(const ProgramFrame& frame) {
    return int(frame.bytesPerRow() / 4);
}

pixman_image_t* wrap(const ProgramFrame& frame) {
    return pixman_image_create_bits_no_clear(
        PIXMAN_a8r8g8b8, frame.width(), frame.height(),
        const_cast<std::uint32_t*>(reinterpret_cast<const std::uint32_t*>(frame.bytes().data())),
        int(frame.bytesPerRow()));
}

FrameGeometry::PixelRect whole(const ProgramFrame& frame) {
    return {0, 0, frame.width(), frame.height()};
}

bool fitsInside(const ProgramFrame& target, const FrameGeometry::PixelRect& rect) {
    return !rect.empty() && FrameGeometry::intersection(rect, whole(target)) == rect;
}

std::uint8_t* corner(ProgramFrame& target, const FrameGeometry::PixelRect& rect) {
    return reinterpret_cast<std::uint8_t*>(target.row(rect.y).data()) + rect.x * 4;
}

const std::uint8_t* firstByte(const ProgramFrame& source) {
    return reinterpret_cast<const std::uint8_t*>(source.bytes().data());
}

// At its own size a picture is copied row by row; false when it needs scaling.
bool copiedUnscaled(const ProgramFrame& source, ProgramFrame& target,
                    const FrameGeometry::PixelRect& rect) {
    if (rect.width != source.width() || rect.height != source.height()) return false;
    std::uint8_t* origin = corner(target, rect);
    for (std::int32_t y = 0; y < rect.height; ++y) {
        std::memcpy(origin + y * target.bytesPerRow(), firstByte(source) + y * source.bytesPerRow(),
                    std::size_t(rect.width) * 4);
    }
    return true;
}

// libyuv's area filter (bilinear when enlarging), which averages every source pixel however
// strong the reduction; it loses up to two levels per channel, alpha included, so the result is
// made opaque again.
void scaleByAreas(const ProgramFrame& source, ProgramFrame& target,
                  const FrameGeometry::PixelRect& rect) {
    libyuv::ARGBScale(firstByte(source), int(source.bytesPerRow()), source.width(), source.height(),
                      corner(target, rect), int(target.bytesPerRow()), rect.width, rect.height,
                      libyuv::kFilterBox);
    // Fixed-width blocks, which the compiler turns into vector ors; then the remainder.
    constexpr std::int32_t width = 8;
    for (std::int32_t y = rect.y; y < rect.y + rect.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(target.row(y).data()) + rect.x;
        std::int32_t x = 0;
        for (; x + width <= rect.width; x += width) {
            for (std::int32_t lane = 0; lane < width; ++lane) row[x + lane] |= opaqueBlack;
        }
        for (; x < rect.width; ++x) row[x] |= opaqueBlack;
    }
}

}  // namespace

void fill(ProgramFrame& target, const FrameGeometry::PixelRect& rect, std::uint32_t argb) {
    const FrameGeometry::PixelRect r = FrameGeometry::intersection(rect, whole(target));
    if (r.empty()) return;
    pixman_fill(words(target), strideWords(target), 32, r.x, r.y, r.width, r.height, argb);
}

void scale(const ProgramFrame& source, ProgramFrame& target, const FrameGeometry::PixelRect& rect) {
    if (!fitsInside(target, rect) || copiedUnscaled(source, target, rect)) return;
    const double scaleX = double(source.width()) / rect.width;
    const double scaleY = double(source.height()) / rect.height;
    if (std::max(scaleX, scaleY) > maximumBilinearReduction) {
        // Strong reductions need every source pixel averaged, which two taps would skip.
        scaleByAreas(source, target, rect);
        return;
    }
    // Exact: flat colours and full alpha survive; libswscale takes 8 ms or more (see the
    // renderer's benchmark).
    pixman_image_t* picture = wrap(source);
    pixman_image_t* destination = wrap(target);
    pixman_transform_t transform;
    pixman_transform_init_scale(&transform, pixman_double_to_fixed(scaleX),
                                pixman_double_to_fixed(scaleY));
    pixman_image_set_transform(picture, &transform);
    pixman_image_set_filter(picture, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(picture, PIXMAN_REPEAT_PAD);
    pixman_image_composite32(PIXMAN_OP_SRC, picture, nullptr, destination, 0, 0, 0, 0, rect.x,
                             rect.y, rect.width, rect.height);
    pixman_image_unref(destination);
    pixman_image_unref(picture);
}

void scalePicture(const ProgramFrame& source, ProgramFrame& target,
                  const FrameGeometry::PixelRect& rect) {
    if (!fitsInside(target, rect) || copiedUnscaled(source, target, rect)) return;
    scaleByAreas(source, target, rect);
}

void composite(const StillImage& image, ProgramFrame& target) {
    const FrameGeometry::PixelRect r = FrameGeometry::intersection(image.painted(), whole(target));
    if (r.empty()) return;
    // The image holds its painted rectangle alone.
    const ProgramFrame& pixels = image.pixels();
    const std::int32_t left = r.x - image.painted().x;
    const std::int32_t top = r.y - image.painted().y;
    if (image.opaque()) {
        for (std::int32_t y = 0; y < r.height; ++y) {
            std::memcpy(target.row(r.y + y).data() + r.x * 4, pixels.row(top + y).data() + left * 4,
                        std::size_t(r.width) * 4);
        }
        return;
    }
    pixman_image_t* source = wrap(pixels);
    pixman_image_t* destination = wrap(target);
    pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, destination, left, top, 0, 0, r.x,
                             r.y, r.width, r.height);
    pixman_image_unref(destination);
    pixman_image_unref(source);
}

void place(const ProgramFrame& source, ProgramFrame& target) {
    const std::int32_t width = std::min(source.width(), target.width());
    const std::int32_t height = std::min(source.height(), target.height());
    // Lower-left corners meet: the source's bottom row lands on the target's.
    const std::int32_t skippedRows = source.height() - height;
    const std::int32_t firstRow = target.height() - height;
    fill(target, {0, 0, target.width(), firstRow}, opaqueBlack);
    fill(target, {width, firstRow, target.width() - width, height}, opaqueBlack);
    for (std::int32_t y = 0; y < height; ++y) {
        std::memcpy(target.row(firstRow + y).data(), source.row(skippedRows + y).data(),
                    std::size_t(width) * 4);
    }
}

}  // namespace quelvo::FrameCompositor
