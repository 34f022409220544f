/*
 * Converts BGRA program frames into planar I420 with libyuv, in either a new frame or a pooled
 * one. Both factories hand the result out as const.
 */
#include "media/I420Frame.hpp"

#include <libyuv/convert.h>

#include <stdexcept>

namespace quelvo {

I420Frame::I420Frame(std::int32_t width, std::int32_t height) : width_(width), height_(height) {
    if (width <= 0 || height <= 0) throw std::invalid_argument("I420 frame of no size");
    // One block holds all three planes: 1920 by 1080 takes 2,073,600 + 2 x 518,400 = 3,110,400
    // bytes.
    bytes_.reset(new std::uint8_t[lumaSize() + 2 * chromaSize()]);
}

std::shared_ptr<const I420Frame> I420Frame::fromBGRA(const ProgramFrame& frame) {
    auto out = std::make_shared<I420Frame>(frame.width(), frame.height());
    out->convert(frame);
    return out;
}

std::shared_ptr<const I420Frame> I420Frame::fromBGRA(const ProgramFrame& frame,
                                                     FramePoolOf<I420Frame>& pool) {
    auto out = pool.make(frame.width(), frame.height());
    // A pooled frame still holds an older picture, which the conversion overwrites. If it throws,
    // releasing `out` gives the frame back to the pool.
    out->convert(frame);
    return out;
}

void I420Frame::convert(const ProgramFrame& frame) {
    // libyuv's "ARGB" is B, G, R, A in memory: our BGRA.
    const int failed =
        libyuv::ARGBToI420(reinterpret_cast<const std::uint8_t*>(frame.bytes().data()),
                           int(frame.bytesPerRow()), y().data(), width(), u().data(), chromaWidth(),
                           v().data(), chromaWidth(), frame.width(), frame.height());
    if (failed != 0) throw std::invalid_argument("BGRA frame cannot be converted to I420");
}

}  // namespace quelvo
