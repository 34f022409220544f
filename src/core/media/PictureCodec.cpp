/*
 * Decodes, scales, turns and re-encodes pictures with libavcodec and libswscale. decode yields a
 * frame in the decoder's own pixel format; upright passes such a frame through resample, which
 * converts it to BGRA, and then rearranges the pixels by orientation. png takes RGBA, so the
 * output of upright needs red and blue swapped before it goes there. Codec and scaler failures
 * come back as null, nullopt or false, whereas a failed context, packet or frame allocation throws
 * std::bad_alloc.
 */
#include "media/PictureCodec.hpp"

#include <cstring>
#include <new>
#include <utility>

namespace quelvo {
namespace {

// The stored pixel shown at (x, y) of the upright picture, for a stored picture of w x h.
std::pair<int, int> storedPixel(int orientation, int x, int y, int w, int h) {
    // For 5 to 8 the upright picture is h wide and w high, so x runs along the stored columns.
    // With orientation 6 and a stored picture of 4 x 3, upright (0, 0) reads stored (0, 3 - 1 - 0)
    // = (0, 2), the bottom left pixel.
    switch (orientation) {
        case 2:
            return {w - 1 - x, y};
        case 3:
            return {w - 1 - x, h - 1 - y};
        case 4:
            return {x, h - 1 - y};
        case 5:
            return {y, x};
        case 6:
            return {y, h - 1 - x};
        case 7:
            return {w - 1 - y, h - 1 - x};
        case 8:
            return {w - 1 - y, x};
        default:
            return {x, y};
    }
}

}  // namespace

FramePtr PictureCodec::decode(ByteView file, const PictureHeader& header,
                              std::uint64_t maximumPixels) {
    const AVCodec* codec = avcodec_find_decoder(
        header.format == PictureHeader::Format::png ? AV_CODEC_ID_PNG : AV_CODEC_ID_MJPEG);
    if (codec == nullptr) return nullptr;
    CodecContextPtr context(avcodec_alloc_context3(codec));
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    if (!context || !packet || !frame) throw std::bad_alloc();
    // libavcodec itself refuses a picture with more pixels than this, so the limit holds even when
    // the compressed data disagrees with the header that was checked.
    context->max_pixels = std::int64_t(maximumPixels);
    context->thread_count = 1;
    if (avcodec_open2(context.get(), codec, nullptr) < 0) return nullptr;
    // The decoder reads a little past the end, so the packet owns a padded copy.
    if (av_new_packet(packet.get(), int(file.size())) < 0) throw std::bad_alloc();
    std::memcpy(packet->data, file.data(), file.size());
    // The null packet tells the decoder that no more input follows, so a picture it holds back for
    // later packets is released to the receive call.
    if (avcodec_send_packet(context.get(), packet.get()) < 0 ||
        avcodec_send_packet(context.get(), nullptr) < 0 ||
        avcodec_receive_frame(context.get(), frame.get()) < 0) {
        return nullptr;
    }
    // Size checks made before decoding relied on the header, so a picture of another size is
    // refused here.
    if (std::uint32_t(frame->width) != header.width ||
        std::uint32_t(frame->height) != header.height) {
        return nullptr;
    }
    return frame;
}

bool PictureCodec::resample(const AVFrame& frame, int toWidth, int toHeight, std::uint8_t* out,
                            int stride) {
    ScalerPtr scaler(sws_getContext(frame.width, frame.height, AVPixelFormat(frame.format), toWidth,
                                    toHeight, AV_PIX_FMT_BGRA, SWS_LANCZOS | SWS_ACCURATE_RND,
                                    nullptr, nullptr, nullptr));
    if (!scaler) return false;
    std::uint8_t* planes[1] = {out};
    const int strides[1] = {stride};
    // sws_scale returns the number of rows it wrote; fewer than toHeight counts as failure.
    return sws_scale(scaler.get(), frame.data, frame.linesize, 0, frame.height, planes, strides) ==
           toHeight;
}

std::optional<std::vector<std::uint8_t>> PictureCodec::upright(const AVFrame& picture,
                                                               int orientation, int width,
                                                               int height) {
    // Resampled in the stored orientation, then turned pixel by pixel.
    const bool turned = turnsSides(orientation);
    // The scaler works on the unturned picture, so its target sides are swapped for a quarter
    // turn: an upright 300 x 200 with orientation 6 is first scaled to 200 x 300.
    const int storedWidth = turned ? height : width;
    const int storedHeight = turned ? width : height;
    std::vector<std::uint8_t> stored(std::size_t(storedWidth) * std::size_t(storedHeight) * 4);
    if (!resample(picture, storedWidth, storedHeight, stored.data(), storedWidth * 4)) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> shown(stored.size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto [sx, sy] = storedPixel(orientation, x, y, storedWidth, storedHeight);
            std::memcpy(&shown[(std::size_t(y) * width + x) * 4],
                        &stored[(std::size_t(sy) * storedWidth + sx) * 4], 4);
        }
    }
    return shown;
}

std::optional<std::string> PictureCodec::png(const std::uint8_t* rgba, int width, int height) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PNG);
    if (codec == nullptr) return std::nullopt;
    CodecContextPtr context(avcodec_alloc_context3(codec));
    FramePtr frame(av_frame_alloc());
    PacketPtr packet(av_packet_alloc());
    if (!context || !frame || !packet) throw std::bad_alloc();
    context->width = width;
    context->height = height;
    context->pix_fmt = AV_PIX_FMT_RGBA;
    context->time_base = AVRational{1, 1};
    if (avcodec_open2(context.get(), codec, nullptr) < 0) return std::nullopt;
    frame->width = width;
    frame->height = height;
    frame->format = AV_PIX_FMT_RGBA;
    // The frame borrows the caller's pixels without a buffer reference, so they must stay valid
    // through the send and are not freed with the frame. The cast only satisfies AVFrame's
    // non-const pointer.
    frame->data[0] = const_cast<std::uint8_t*>(rgba);
    frame->linesize[0] = width * 4;
    if (avcodec_send_frame(context.get(), frame.get()) < 0 ||
        avcodec_receive_packet(context.get(), packet.get()) < 0) {
        return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(packet->data), std::size_t(packet->size));
}

}  // namespace quelvo
