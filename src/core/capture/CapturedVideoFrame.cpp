#include "capture/CapturedVideoFrame.hpp"

#include <libyuv.h>

#include "base/QuelvoError.hpp"

namespace quelvo {
namespace {

const char* const unreadableFrame = "Captured frame could not be decoded";

// Reused per thread: a 1080p intermediate picture is several megabytes.
std::vector<std::uint8_t>& scratch(std::size_t size) {
    thread_local std::vector<std::uint8_t> buffer;
    if (buffer.size() < size) buffer.resize(size);
    return buffer;
}

struct Planar420 {
    std::uint8_t* y;
    std::uint8_t* u;
    std::uint8_t* v;
    int width;
    int height;
    int chromaWidth() const { return (width + 1) / 2; }
    int chromaHeight() const { return (height + 1) / 2; }
};

Planar420 planes420(std::uint8_t* base, int width, int height) {
    Planar420 planes{base, nullptr, nullptr, width, height};
    planes.u = base + static_cast<std::size_t>(width) * height;
    planes.v = planes.u + static_cast<std::size_t>(planes.chromaWidth()) * planes.chromaHeight();
    return planes;
}

std::size_t size420(int width, int height) {
    return static_cast<std::size_t>(width) * height +
           2 * static_cast<std::size_t>((width + 1) / 2) * ((height + 1) / 2);
}

void check(int result) {
    if (result != 0) throw QuelvoError(unreadableFrame);
}

void requireBytes(const CapturedVideoFrame& frame, std::size_t needed) {
    if (!frame.bytes || frame.bytes->size() < needed) throw QuelvoError(unreadableFrame);
}

void convertMjpeg(const CapturedVideoFrame& frame, std::uint8_t* dst, int dstStride, int dstWidth,
                  int dstHeight) {
    requireBytes(frame, 4);
    int jpegWidth = 0;
    int jpegHeight = 0;
    check(libyuv::MJPGSize(frame.bytes->data(), frame.bytes->size(), &jpegWidth, &jpegHeight));
    if (jpegWidth != frame.width || jpegHeight != frame.height) throw QuelvoError(unreadableFrame);
    const std::size_t decodedSize = size420(jpegWidth, jpegHeight);
    const std::size_t scaledSize = size420(dstWidth, dstHeight);
    auto& buffer = scratch(decodedSize + scaledSize);
    Planar420 decoded = planes420(buffer.data(), jpegWidth, jpegHeight);
    check(libyuv::MJPGToI420(frame.bytes->data(), frame.bytes->size(), decoded.y, jpegWidth,
                             decoded.u, decoded.chromaWidth(), decoded.v, decoded.chromaWidth(),
                             jpegWidth, jpegHeight, jpegWidth, jpegHeight));
    Planar420 scaled = decoded;
    if (jpegWidth != dstWidth || jpegHeight != dstHeight) {
        scaled = planes420(buffer.data() + decodedSize, dstWidth, dstHeight);
        check(libyuv::I420Scale(decoded.y, jpegWidth, decoded.u, decoded.chromaWidth(), decoded.v,
                                decoded.chromaWidth(), jpegWidth, jpegHeight, scaled.y, dstWidth,
                                scaled.u, scaled.chromaWidth(), scaled.v, scaled.chromaWidth(),
                                dstWidth, dstHeight, libyuv::kFilterBilinear));
    }
    check(libyuv::I420ToARGB(scaled.y, scaled.width, scaled.u, scaled.chromaWidth(), scaled.v,
                             scaled.chromaWidth(), dst, dstStride, dstWidth, dstHeight));
}

void convertYuyv(const CapturedVideoFrame& frame, std::uint8_t* dst, int dstStride, int dstWidth,
                 int dstHeight) {
    const int stride = frame.stride > 0 ? frame.stride : frame.width * 2;
    if (stride < frame.width * 2) throw QuelvoError(unreadableFrame);
    requireBytes(frame, static_cast<std::size_t>(stride) * frame.height);
    if (frame.width == dstWidth && frame.height == dstHeight) {
        check(libyuv::YUY2ToARGB(frame.bytes->data(), stride, dst, dstStride, dstWidth, dstHeight));
        return;
    }
    // Scale in 4:2:2 first so the colour conversion runs on the smaller picture.
    const int chromaWidth = (frame.width + 1) / 2;
    const int dstChromaWidth = (dstWidth + 1) / 2;
    const std::size_t sourcePlanes = static_cast<std::size_t>(frame.width + 2 * chromaWidth) *
                                     static_cast<std::size_t>(frame.height);
    const std::size_t scaledPlanes = static_cast<std::size_t>(dstWidth + 2 * dstChromaWidth) *
                                     static_cast<std::size_t>(dstHeight);
    auto& buffer = scratch(sourcePlanes + scaledPlanes);
    std::uint8_t* y = buffer.data();
    std::uint8_t* u = y + static_cast<std::size_t>(frame.width) * frame.height;
    std::uint8_t* v = u + static_cast<std::size_t>(chromaWidth) * frame.height;
    check(libyuv::YUY2ToI422(frame.bytes->data(), stride, y, frame.width, u, chromaWidth, v,
                             chromaWidth, frame.width, frame.height));
    std::uint8_t* sy = buffer.data() + sourcePlanes;
    std::uint8_t* su = sy + static_cast<std::size_t>(dstWidth) * dstHeight;
    std::uint8_t* sv = su + static_cast<std::size_t>(dstChromaWidth) * dstHeight;
    check(libyuv::I422Scale(y, frame.width, u, chromaWidth, v, chromaWidth, frame.width,
                            frame.height, sy, dstWidth, su, dstChromaWidth, sv, dstChromaWidth,
                            dstWidth, dstHeight, libyuv::kFilterBilinear));
    check(libyuv::I422ToARGB(sy, dstWidth, su, dstChromaWidth, sv, dstChromaWidth, dst, dstStride,
                             dstWidth, dstHeight));
}

void convertNv12(const CapturedVideoFrame& frame, std::uint8_t* dst, int dstStride, int dstWidth,
                 int dstHeight) {
    const int stride = frame.stride > 0 ? frame.stride : frame.width;
    if (stride < frame.width) throw QuelvoError(unreadableFrame);
    const std::size_t lumaSize = static_cast<std::size_t>(stride) * frame.height;
    requireBytes(frame, lumaSize + static_cast<std::size_t>(stride) * ((frame.height + 1) / 2));
    const std::uint8_t* y = frame.bytes->data();
    const std::uint8_t* uv = y + lumaSize;
    if (frame.width == dstWidth && frame.height == dstHeight) {
        check(libyuv::NV12ToARGB(y, stride, uv, stride, dst, dstStride, dstWidth, dstHeight));
        return;
    }
    const int dstUvStride = 2 * ((dstWidth + 1) / 2);
    const std::size_t scaledLuma = static_cast<std::size_t>(dstWidth) * dstHeight;
    auto& buffer =
        scratch(scaledLuma + static_cast<std::size_t>(dstUvStride) * ((dstHeight + 1) / 2));
    check(libyuv::NV12Scale(y, stride, uv, stride, frame.width, frame.height, buffer.data(),
                            dstWidth, buffer.data() + scaledLuma, dstUvStride, dstWidth, dstHeight,
                            libyuv::kFilterBilinear));
    check(libyuv::NV12ToARGB(buffer.data(), dstWidth, buffer.data() + scaledLuma, dstUvStride, dst,
                             dstStride, dstWidth, dstHeight));
}

void convertBgra(const CapturedVideoFrame& frame, std::uint8_t* dst, int dstStride, int dstWidth,
                 int dstHeight) {
    const int stride = frame.stride > 0 ? frame.stride : frame.width * 4;
    if (stride < frame.width * 4) throw QuelvoError(unreadableFrame);
    requireBytes(frame, static_cast<std::size_t>(stride) * frame.height);
    check(libyuv::ARGBScale(frame.bytes->data(), stride, frame.width, frame.height, dst, dstStride,
                            dstWidth, dstHeight, libyuv::kFilterBilinear));
}

}  // namespace

void CapturedVideoFrame::convertToBGRA(std::uint8_t* destination, int destinationStride,
                                       int destinationWidth, int destinationHeight) const {
    if (width <= 0 || height <= 0 || destinationWidth <= 0 || destinationHeight <= 0 ||
        destinationStride < destinationWidth * 4) {
        throw QuelvoError(unreadableFrame);
    }
    switch (format) {
        case CapturePixelFormat::mjpeg:
            return convertMjpeg(*this, destination, destinationStride, destinationWidth,
                                destinationHeight);
        case CapturePixelFormat::yuyv:
            return convertYuyv(*this, destination, destinationStride, destinationWidth,
                               destinationHeight);
        case CapturePixelFormat::nv12:
            return convertNv12(*this, destination, destinationStride, destinationWidth,
                               destinationHeight);
        case CapturePixelFormat::bgra:
            return convertBgra(*this, destination, destinationStride, destinationWidth,
                               destinationHeight);
    }
}

}  // namespace quelvo
