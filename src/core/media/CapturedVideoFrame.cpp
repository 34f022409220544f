/*
 * Converts a captured picture of any of four pixel formats into an opaque BGRA picture of the size
 * the caller asks for. The public entry checks the sizes, packs the destination into a Target and
 * picks one converter by format. Raw formats check that the bytes cover the picture, convert at
 * source size and scale last; JPEG pictures are scaled as YUV planes and converted last, with
 * libavcodec as the fallback when libyuv fails. Intermediate pictures live in one buffer per
 * thread, so a converter must be done with it before another asks for it. Failures found on the
 * way are thrown as one QuelvoError message.
 */
#include "media/CapturedVideoFrame.hpp"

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

// Where the BGRA result goes. The stride is in bytes and at least four times the width, which
// convertToBGRA checks before building one.
struct Target {
    std::uint8_t* data;
    int stride;
    int width;
    int height;
};

// Reused per thread: a 1080p intermediate picture is several megabytes.
std::uint8_t* scratch(std::size_t size) {
    // The buffer only grows, and its old contents stay. A later, larger request on the same thread
    // may move it, so a caller needing two pictures at once must ask for both in one call.
    thread_local std::vector<std::uint8_t> buffer;
    if (buffer.size() < size) buffer.resize(size);
    return buffer.data();
}

// Turns libyuv's convention, zero for success, into an exception.
void check(int result) {
    if (result != 0) throw QuelvoError(unreadableFrame);
}

// Also refuses a frame without bytes, so the converters may dereference the pointer after this
// call.
void requireBytes(const CapturedVideoFrame& frame, std::size_t needed) {
    if (!frame.bytes || frame.bytes->size() < needed) throw QuelvoError(unreadableFrame);
}

// A stride of zero or less means tightly packed rows: YUYV 1280 wide gets 2560 bytes. A positive
// stride shorter than the pixels would make rows overlap, so it is refused.
int rowBytes(const CapturedVideoFrame& frame, int bytesPerPixel) {
    const int stride = frame.stride > 0 ? frame.stride : frame.width * bytesPerPixel;
    if (stride < frame.width * bytesPerPixel) throw QuelvoError(unreadableFrame);
    return stride;
}

// Bilinear scaling of BGRA rounds opaque alpha down to 253 here and there; program frames are
// opaque.
void makeOpaque(Target target) {
    // One row of 255 serves the whole picture, because the source stride of 0 below makes libyuv
    // read the same row for each line. It grows to the widest target this thread has seen.
    thread_local std::vector<std::uint8_t> opaqueRow;
    if (opaqueRow.size() < static_cast<std::size_t>(target.width)) {
        opaqueRow.assign(static_cast<std::size_t>(target.width), 255);
    }
    check(libyuv::ARGBCopyYToAlpha(opaqueRow.data(), 0, target.data, target.stride, target.width,
                                   target.height));
}

// Source and target must not share memory. BGRA input comes here even at equal size, so whatever
// alpha the source carried is replaced by 255.
void scaleBgra(const std::uint8_t* source, int stride, int width, int height, Target target) {
    check(libyuv::ARGBScale(source, stride, width, height, target.data, target.stride, target.width,
                            target.height, libyuv::kFilterBilinear));
    makeOpaque(target);
}

// Colour conversion at the source size, then one bilinear scale of BGRA: measured faster
// than scaling the YUV planes first.
template <typename Convert>
void convertThenScale(const CapturedVideoFrame& frame, const Convert& convert, Target target) {
    // At equal size the conversion writes straight into the target and needs neither the scratch
    // buffer nor a scale.
    if (frame.width == target.width && frame.height == target.height) {
        check(convert(target.data, target.stride));
        return;
    }
    // The intermediate picture is packed at four bytes a pixel: 1920 by 1080 takes 7680 x 1080 =
    // 8,294,400 bytes.
    const int fullStride = frame.width * 4;
    std::uint8_t* full = scratch(static_cast<std::size_t>(fullStride) * frame.height);
    check(convert(full, fullStride));
    scaleBgra(full, fullStride, frame.width, frame.height, target);
}

// YUYV packs two pixels into four bytes, hence two bytes a pixel for the row length.
void convertYuyv(const CapturedVideoFrame& frame, Target target) {
    const int stride = rowBytes(frame, 2);
    requireBytes(frame, static_cast<std::size_t>(stride) * frame.height);
    const std::uint8_t* source = frame.bytes->data();
    convertThenScale(
        frame,
        [&](std::uint8_t* dst, int dstStride) {
            return libyuv::YUY2ToARGB(source, stride, dst, dstStride, frame.width, frame.height);
        },
        target);
}

void convertNv12(const CapturedVideoFrame& frame, Target target) {
    const int stride = rowBytes(frame, 1);
    // The interleaved chroma plane starts right after the luma rows, padding included, and uses
    // the same stride. It has half as many rows, rounded up: 1920 by 1080 at stride 1920 needs
    // 2,073,600 + 1920 x 540 = 3,110,400 bytes.
    const std::size_t lumaSize = static_cast<std::size_t>(stride) * frame.height;
    requireBytes(frame, lumaSize + static_cast<std::size_t>(stride) * ((frame.height + 1) / 2));
    const std::uint8_t* luma = frame.bytes->data();
    convertThenScale(
        frame,
        [&](std::uint8_t* dst, int dstStride) {
            return libyuv::NV12ToARGB(luma, stride, luma + lumaSize, stride, dst, dstStride,
                                      frame.width, frame.height);
        },
        target);
}

void convertBgra(const CapturedVideoFrame& frame, Target target) {
    const int stride = rowBytes(frame, 4);
    requireBytes(frame, static_cast<std::size_t>(stride) * frame.height);
    scaleBgra(frame.bytes->data(), stride, frame.width, frame.height, target);
}

// Three planes of 4:2:0, one after another.
struct Planes420 {
    // Chroma sides are rounded up so that an odd last column or row keeps its samples. For 5 by 3
    // the luma takes 15 bytes and each chroma plane 3 x 2 = 6, so u starts at 15, v at 21, and the
    // total is 27, as size() computes.
    Planes420(std::uint8_t* base, int w, int h)
        : width(w),
          height(h),
          chromaWidth((w + 1) / 2),
          y(base),
          u(y + static_cast<std::size_t>(w) * h),
          v(u + static_cast<std::size_t>(chromaWidth) * ((h + 1) / 2)) {}
    static std::size_t size(int w, int h) {
        return static_cast<std::size_t>(w) * h +
               2 * static_cast<std::size_t>((w + 1) / 2) * ((h + 1) / 2);
    }
    // Members are initialised in the order declared here, and the pointers are computed from
    // chromaWidth and from each other, so this order must stay.
    int width, height, chromaWidth;
    std::uint8_t *y, *u, *v;
};

// libyuv's decoder (libjpeg-turbo) is the faster one, but takes only the usual layouts.
bool convertMjpegWithLibyuv(const CapturedVideoFrame& frame, Target target) {
    // Both the decoded and the scaled picture come from a single request, since a second one would
    // return the same memory or move it. The second part stays unused when no scaling is needed.
    std::uint8_t* base = scratch(Planes420::size(frame.width, frame.height) +
                                 Planes420::size(target.width, target.height));
    Planes420 decoded(base, frame.width, frame.height);
    if (libyuv::MJPGToI420(frame.bytes->data(), frame.bytes->size(), decoded.y, decoded.width,
                           decoded.u, decoded.chromaWidth, decoded.v, decoded.chromaWidth,
                           frame.width, frame.height, frame.width, frame.height) != 0) {
        // A refusal is not an error yet: the caller tries libavcodec next. Nothing has been
        // written to the target at this point.
        return false;
    }
    Planes420 scaled = decoded;
    if (frame.width != target.width || frame.height != target.height) {
        // The scaled planes begin just past the decoded ones, so source and result do not overlap.
        scaled = Planes420(base + Planes420::size(frame.width, frame.height), target.width,
                           target.height);
        check(libyuv::I420Scale(decoded.y, decoded.width, decoded.u, decoded.chromaWidth, decoded.v,
                                decoded.chromaWidth, decoded.width, decoded.height, scaled.y,
                                scaled.width, scaled.u, scaled.chromaWidth, scaled.v,
                                scaled.chromaWidth, scaled.width, scaled.height,
                                libyuv::kFilterBilinear));
    }
    // JPEG is coded at full range.
    check(libyuv::J420ToARGB(scaled.y, scaled.width, scaled.u, scaled.chromaWidth, scaled.v,
                             scaled.chromaWidth, target.data, target.stride, target.width,
                             target.height));
    return true;
}

// libavcodec's decoder takes every chroma layout, for the frames libyuv refuses.
class MjpegDecoder {
  public:
    // The constructor does not throw; whatever could not be created stays null, and decode()
    // reports it on each call.
    MjpegDecoder() {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
        context_ = codec ? avcodec_alloc_context3(codec) : nullptr;
        if (context_) context_->thread_count = 1;
        // Freeing the context also sets the pointer to null, which is how decode() learns that
        // opening failed.
        if (context_ && avcodec_open2(context_, codec, nullptr) < 0)
            avcodec_free_context(&context_);
        packet_ = av_packet_alloc();
        frame_ = av_frame_alloc();
    }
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
        // libavcodec may read past the end of its input, so the picture is copied in front of
        // zeroed padding. The packet's size leaves the padding out.
        padded_.assign(bytes.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        std::copy(bytes.begin(), bytes.end(), padded_.begin());
        packet_->data = padded_.data();
        packet_->size = static_cast<int>(bytes.size());
        // This releases the previous picture, and with it the planes of the reference returned
        // last time.
        av_frame_unref(frame_);
        const bool decoded = avcodec_send_packet(context_, packet_) == 0 &&
                             avcodec_receive_frame(context_, frame_) == 0;
        if (!decoded) {
            // Flushing drops what the failed picture left in the decoder, so one damaged frame
            // does not affect the next call.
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

// Each shift halves the chroma in its direction: 1 and 1 is 4:2:0, 1 and 0 is 4:2:2, 0 and 0 is
// 4:4:4. The planes are scaled one by one to the target size, keeping the chroma layout, and then
// converted.
void convertDecodedJpeg(const AVFrame& picture, int chromaShiftX, int chromaShiftY, Target target) {
    // Adding (1 << shift) - 1 rounds up: a width of 5 with shift 1 gives (5 + 1) >> 1 = 3, and
    // with shift 0 it stays 5.
    const int cw = (target.width + (1 << chromaShiftX) - 1) >> chromaShiftX;
    const int ch = (target.height + (1 << chromaShiftY) - 1) >> chromaShiftY;
    const std::size_t luma = static_cast<std::size_t>(target.width) * target.height;
    const std::size_t chroma = static_cast<std::size_t>(cw) * ch;
    // The libyuv attempt is over by now, so its scratch memory can be reused; the source picture
    // lies in the decoder's own memory.
    std::uint8_t* y = scratch(luma + 2 * chroma);
    std::uint8_t* u = y + luma;
    std::uint8_t* v = u + chroma;
    const int sw = (picture.width + (1 << chromaShiftX) - 1) >> chromaShiftX;
    const int sh = (picture.height + (1 << chromaShiftY) - 1) >> chromaShiftY;
    libyuv::ScalePlane(picture.data[0], picture.linesize[0], picture.width, picture.height, y,
                       target.width, target.width, target.height, libyuv::kFilterBilinear);
    libyuv::ScalePlane(picture.data[1], picture.linesize[1], sw, sh, u, cw, cw, ch,
                       libyuv::kFilterBilinear);
    libyuv::ScalePlane(picture.data[2], picture.linesize[2], sw, sh, v, cw, cw, ch,
                       libyuv::kFilterBilinear);
    // The vertical shift is tested first because 4:2:0 and 4:2:2 share the horizontal one. The J
    // variants read full-range JPEG values.
    const auto convert = chromaShiftY == 1   ? libyuv::J420ToARGB
                         : chromaShiftX == 1 ? libyuv::J422ToARGB
                                             : libyuv::J444ToARGB;
    check(convert(y, target.width, u, cw, v, cw, target.data, target.stride, target.width,
                  target.height));
}

void convertMjpeg(const CapturedVideoFrame& frame, Target target) {
    // Four bytes are no valid JPEG; the call mainly ensures that the bytes exist before they are
    // dereferenced.
    requireBytes(frame, 4);
    int jpegWidth = 0;
    int jpegHeight = 0;
    check(libyuv::MJPGSize(frame.bytes->data(), frame.bytes->size(), &jpegWidth, &jpegHeight));
    // The size in the JPEG header must match the declared one, because the scratch planes are laid
    // out from the declared size.
    if (jpegWidth != frame.width || jpegHeight != frame.height) throw QuelvoError(unreadableFrame);
    if (convertMjpegWithLibyuv(frame, target)) return;
    // Created only when a thread first meets a picture libyuv refuses, then kept for that thread,
    // so threads do not share a decoder.
    thread_local MjpegDecoder decoder;
    const AVFrame& picture = decoder.decode(*frame.bytes);
    if (picture.width != frame.width || picture.height != frame.height) {
        throw QuelvoError(unreadableFrame);
    }
    switch (picture.format) {
        // The YUVJ names mark full range; the plain ones are converted as full range too, as these
        // pictures come from a JPEG.
        case AV_PIX_FMT_YUVJ420P:
        case AV_PIX_FMT_YUV420P:
            return convertDecodedJpeg(picture, 1, 1, target);
        case AV_PIX_FMT_YUVJ422P:
        case AV_PIX_FMT_YUV422P:
            return convertDecodedJpeg(picture, 1, 0, target);
        case AV_PIX_FMT_YUVJ444P:
        case AV_PIX_FMT_YUV444P:
            return convertDecodedJpeg(picture, 0, 0, target);
        // Layouts without a matching converter above, such as 4:1:1, are refused.
        default:
            throw QuelvoError(unreadableFrame);
    }
}

}  // namespace

void CapturedVideoFrame::convertToBGRA(std::uint8_t* destination, int destinationStride,
                                       int destinationWidth, int destinationHeight) const {
    // The helpers multiply and cast these sizes without checking them again. A 1280-wide
    // destination needs a stride of at least 5120 bytes; a negative stride is refused as well.
    if (width <= 0 || height <= 0 || destinationWidth <= 0 || destinationHeight <= 0 ||
        destinationStride < destinationWidth * 4) {
        throw QuelvoError(unreadableFrame);
    }
    const Target target{destination, destinationStride, destinationWidth, destinationHeight};
    switch (format) {
        case CapturePixelFormat::mjpeg:
            return convertMjpeg(*this, target);
        case CapturePixelFormat::yuyv:
            return convertYuyv(*this, target);
        case CapturePixelFormat::nv12:
            return convertNv12(*this, target);
        case CapturePixelFormat::bgra:
            return convertBgra(*this, target);
    }
}

}  // namespace quelvo
