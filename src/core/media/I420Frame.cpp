#include "media/I420Frame.hpp"

#include <libyuv/convert.h>

#include <stdexcept>

namespace quelvo {

I420Frame::I420Frame(std::int32_t width, std::int32_t height)
    : width_(width), height_(height), bytes_(lumaSize() + 2 * chromaSize()) {
    if (width <= 0 || height <= 0) throw std::invalid_argument("I420 frame of no size");
}

std::shared_ptr<const I420Frame> I420Frame::fromBGRA(const ProgramFrame& frame) {
    auto out = std::make_shared<I420Frame>(frame.width(), frame.height());
    // libyuv's "ARGB" is B, G, R, A in memory: our BGRA.
    const int failed = libyuv::ARGBToI420(
        reinterpret_cast<const std::uint8_t*>(frame.bytes().data()), int(frame.bytesPerRow()),
        out->y().data(), out->width(), out->u().data(), out->chromaWidth(), out->v().data(),
        out->chromaWidth(), frame.width(), frame.height());
    if (failed != 0) throw std::invalid_argument("BGRA frame cannot be converted to I420");
    return out;
}

}  // namespace quelvo
