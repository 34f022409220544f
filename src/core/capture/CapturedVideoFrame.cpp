/*
 * Converts a captured frame into a BGRA picture of the requested size, written straight into the
 * caller's memory. convertToBGRA checks the dimensions and picks a converter by pixel format; the
 * converter checks the frame's bytes before libyuv or libavcodec reads them. YUV pictures that
 * change size are scaled in their own layout first and converted to BGRA last. The working buffer
 * and the JPEG decoder are kept per thread, so conversions on different threads do not share them.
 * Unreadable input and failed conversions throw a QuelvoError, after which the destination may be
 * partly written.
 */
#include "capture/CapturedVideoFrame.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}
#include <libyuv.h>

#include <algorithm>

#include "base/QuelvoError.hpp"

namespace quelvo {
namespace {

const char* const unreadableFrame = "Captured frame could not be decoded";

// Reused per thread: a 1080p intermediate picture is several megabytes.
std::vector<std::uint8_t>& scratch(std::size_t size) {
    // Grows but never shrinks, and keeps its old contents. A second call on the same thread may
    // move or overwrite the memory, so a converter asks for all its planes in one call and divides
    // the result itself.
    thread_local std::vector<std::uint8_t> buffer;
    if (buffer.size() < size) buffer.resize(size);
    return buffer;
}

// libyuv's conversion functions return 0 on success and a nonzero value for arguments they reject.
void check(int result) {
    if (result != 0) throw QuelvoError(unreadableFrame);
}

// A buffer longer than needed is accepted, since only the first `needed` bytes matter.
void requireBytes(const CapturedVideoFrame& frame, std::size_t needed) {
    if (!frame.bytes || frame.bytes->size() < needed) throw QuelvoError(unreadableFrame);
}

// libavcodec's decoder takes every chroma layout webcams and capture cards send, and frames
// without Huffman tables (webcams leave them out and rely on the standard ones).
class MjpegDecoder {
  public:
    // Nothing is thrown when setup fails: the affected pointer stays null, and decode turns that
    // into an error on each call.
    MjpegDecoder() {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
        context_ = codec ? avcodec_alloc_context3(codec) : nullptr;
        // Has to be set before avcodec_open2. Decoders running frame threads may hand pictures
        // back late, while decode expects its picture right after sending the packet.
        if (context_) context_->thread_count = 1;
        if (context_ && avcodec_open2(context_, codec, nullptr) < 0)
            avcodec_free_context(&context_);
        packet_ = av_packet_alloc();
        frame_ = av_frame_alloc();
    }
    // These free functions accept null, so a decoder that was only partly set up is released the
    // same way.
    ~MjpegDecoder() {
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&context_);
    }
    MjpegDecoder(const MjpegDecoder&) = delete;
    MjpegDecoder& operator=(const MjpegDecoder&) = delete;

    // The decoded picture, valid until the next call.
    const AVFrame& decode(const std::vector<std::uint8_t>& bytes) {
        if (!context_ || !packet_ || !frame_) throw QuelvoError(unreadableFrame);
        // libavcodec may read past the end of a packet, so the data is copied in front of zeroed
        // padding. The packet size below counts the real bytes only.
        padded_.assign(bytes.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        std::copy(bytes.begin(), bytes.end(), padded_.begin());
        packet_->data = padded_.data();
        packet_->size = static_cast<int>(bytes.size());
        av_frame_unref(frame_);
        const bool decoded = avcodec_send_packet(context_, packet_) == 0 &&
                             avcodec_receive_frame(context_, frame_) == 0;
        if (!decoded) {
            // The decoder is reused for the thread's next frame, so whatever a damaged one left
            // inside is dropped before throwing.
            avcodec_flush_buffers(context_);
            throw QuelvoError(unreadableFrame);
        }
        return *frame_;
    }

  private:
    AVCodecContext* context_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    std::vector<std::uint8_t> padded_;
};

// Scales the three planes of a decoded JPEG and converts with full-range coefficients, as
// JPEG is coded.
void convertPlanarJpeg(const AVFrame& picture, int chromaShiftX, int chromaShiftY,
                       std::uint8_t* dst, int dstStride, int dstWidth, int dstHeight) {
    // Chroma sizes round up so that an odd last column or row keeps its sample: width 5 gives (5 +
    // 1) >> 1 = 3 with shift 1, and 5 with shift 0.
    const int cw = (dstWidth + (1 << chromaShiftX) - 1) >> chromaShiftX;
    const int ch = (dstHeight + (1 << chromaShiftY) - 1) >> chromaShiftY;
    const std::size_t luma = static_cast<std::size_t>(dstWidth) * dstHeight;
    const std::size_t chroma = static_cast<std::size_t>(cw) * ch;
    auto& buffer = scratch(luma + 2 * chroma);
    std::uint8_t* y = buffer.data();
    std::uint8_t* u = y + luma;
    std::uint8_t* v = u + chroma;
    const int sw = (picture.width + (1 << chromaShiftX) - 1) >> chromaShiftX;
    const int sh = (picture.height + (1 << chromaShiftY) - 1) >> chromaShiftY;
    // Each plane is scaled with the source's own linesize, which may be wider than the picture,
    // into rows without padding. Chroma keeps its subsampling, so the conversion below must match
    // the shifts.
    libyuv::ScalePlane(picture.data[0], picture.linesize[0], picture.width, picture.height, y,
                       dstWidth, dstWidth, dstHeight, libyuv::kFilterBilinear);
    libyuv::ScalePlane(picture.data[1], picture.linesize[1], sw, sh, u, cw, cw, ch,
                       libyuv::kFilterBilinear);
    libyuv::ScalePlane(picture.data[2], picture.linesize[2], sw, sh, v, cw, cw, ch,
                       libyuv::kFilterBilinear);
    // Callers pass the shifts (1, 1), (1, 0) or (0, 0), so a vertical shift alone identifies
    // 4:2:0, and the horizontal one then separates 4:2:2 from 4:4:4.
    if (chromaShiftY == 1) {
        check(libyuv::J420ToARGB(y, dstWidth, u, cw, v, cw, dst, dstStride, dstWidth, dstHeight));
    } else if (chromaShiftX == 1) {
        check(libyuv::J422ToARGB(y, dstWidth, u, cw, v, cw, dst, dstStride, dstWidth, dstHeight));
    } else {
        check(libyuv::J444ToARGB(y, dstWidth, u, cw, v, cw, dst, dstStride, dstWidth, dstHeight));
    }
}

void convertMjpeg(const CapturedVideoFrame& frame, std::uint8_t* dst, int dstStride, int dstWidth,
                  int dstHeight) {
    requireBytes(frame, 4);
    // Created on a thread's first MJPEG frame and kept until the thread ends, which avoids opening
    // a codec for every frame.
    thread_local MjpegDecoder decoder;
    const AVFrame& picture = decoder.decode(*frame.bytes);
    // The size coded in the JPEG has to equal the one the frame states; a difference is an error
    // and is not scaled away.
    if (picture.width != frame.width || picture.height != frame.height) {
        throw QuelvoError(unreadableFrame);
    }
    // The J formats have the same plane layout as their plain counterparts, and both are converted
    // as full range. Other layouts are refused.
    switch (picture.format) {
        case AV_PIX_FMT_YUVJ420P:
        case AV_PIX_FMT_YUV420P:
            return convertPlanarJpeg(picture, 1, 1, dst, dstStride, dstWidth, dstHeight);
        case AV_PIX_FMT_YUVJ422P:
        case AV_PIX_FMT_YUV422P:
            return convertPlanarJpeg(picture, 1, 0, dst, dstStride, dstWidth, dstHeight);
        case AV_PIX_FMT_YUVJ444P:
        case AV_PIX_FMT_YUV444P:
            return convertPlanarJpeg(picture, 0, 0, dst, dstStride, dstWidth, dstHeight);
        default:
            throw QuelvoError(unreadableFrame);
    }
}

void convertYuyv(const CapturedVideoFrame& frame, std::uint8_t* dst, int dstStride, int dstWidth,
                 int dstHeight) {
    // A stride of zero or less means rows without padding, at two bytes per pixel: 1280 bytes for
    // a width of 640.
    const int stride = frame.stride > 0 ? frame.stride : frame.width * 2;
    if (stride < frame.width * 2) throw QuelvoError(unreadableFrame);
    // The cast comes before the multiplication, so the product is formed in size_t and not in int.
    requireBytes(frame, static_cast<std::size_t>(stride) * frame.height);
    if (frame.width == dstWidth && frame.height == dstHeight) {
        check(libyuv::YUY2ToARGB(frame.bytes->data(), stride, dst, dstStride, dstWidth, dstHeight));
        return;
    }
    // Scale in 4:2:2 first so the colour conversion runs on the smaller picture.
    const int chromaWidth = (frame.width + 1) / 2;
    const int dstChromaWidth = (dstWidth + 1) / 2;
    // Both sets of planes share one scratch buffer, source first. Scaling 1280x720 to 640x360
    // takes 2560 * 720 = 1843200 bytes plus 1280 * 360 = 460800.
    const std::size_t sourcePlanes = static_cast<std::size_t>(frame.width + 2 * chromaWidth) *
                                     static_cast<std::size_t>(frame.height);
    const std::size_t scaledPlanes = static_cast<std::size_t>(dstWidth + 2 * dstChromaWidth) *
                                     static_cast<std::size_t>(dstHeight);
    auto& buffer = scratch(sourcePlanes + scaledPlanes);
    std::uint8_t* y = buffer.data();
    std::uint8_t* u = y + static_cast<std::size_t>(frame.width) * frame.height;
    std::uint8_t* v = u + static_cast<std::size_t>(chromaWidth) * frame.height;
    // I422Scale works on separate planes, so the packed pixels are split first.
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
    // The interleaved chroma plane has the same stride and half the rows, rounded up. At stride
    // 1920 and height 1080 that is 2073600 + 1920 * 540 = 3110400 bytes.
    requireBytes(frame, lumaSize + static_cast<std::size_t>(stride) * ((frame.height + 1) / 2));
    const std::uint8_t* y = frame.bytes->data();
    const std::uint8_t* uv = y + lumaSize;
    if (frame.width == dstWidth && frame.height == dstHeight) {
        check(libyuv::NV12ToARGB(y, stride, uv, stride, dst, dstStride, dstWidth, dstHeight));
        return;
    }
    // A chroma row holds one U and one V byte for every two pixels, rounded up to a whole pair:
    // width 641 needs 642 bytes.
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
    // libyuv names ARGB by its little-endian word, which lies in memory as B, G, R, A, so no
    // conversion is needed. An equal size needs no branch of its own, as ARGBScale then copies.
    check(libyuv::ARGBScale(frame.bytes->data(), stride, frame.width, frame.height, dst, dstStride,
                            dstWidth, dstHeight, libyuv::kFilterBilinear));
}

}  // namespace

void CapturedVideoFrame::convertToBGRA(std::uint8_t* destination, int destinationStride,
                                       int destinationWidth, int destinationHeight) const {
    // The converters rely on these checks for positive dimensions. The stride is in bytes and may
    // include padding: a width of 640 needs at least 2560.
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
