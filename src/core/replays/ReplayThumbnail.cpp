/*
 * Makes a small picture that stands for a replay movie or still. For a movie it decodes the first
 * picture it can get, shrinks it to fit the limits, turns it upright and makes it opaque, in that
 * order. Problems found here with the movie are thrown as ReplayThumbnailError, and failed
 * allocations as bad_alloc. A still is read and decoded by other classes, whose size, pixels and
 * errors are passed on.
 */
#include "replays/ReplayThumbnail.hpp"

extern "C" {
#include <libavutil/display.h>
}

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "media/LibavPointers.hpp"
#include "media/LogoImage.hpp"
#include "platform/Folder.hpp"
#include "replays/LocalMovie.hpp"

namespace quelvo {
namespace {

// A damaged file is not read to its end in search of a picture.
constexpr int maxPacketsRead = 300;

struct Size {
    int width;
    int height;
};

[[noreturn]] void fail(const std::string& why) {
    throw ReplayThumbnailError("No replay thumbnail: " + why + ".");
}

CodecContextPtr openDecoder(const AVStream& stream) {
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    if (!codec) fail("the video cannot be decoded");
    CodecContextPtr decoder(avcodec_alloc_context3(codec));
    if (!decoder) throw std::bad_alloc();
    if (avcodec_parameters_to_context(decoder.get(), stream.codecpar) < 0) {
        fail("the video cannot be decoded");
    }
    // Frame threads would hold the first picture back until more packets came.
    decoder->thread_count = 1;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0) fail("the video cannot be decoded");
    return decoder;
}

// The first picture in presentation order.
FramePtr firstFrame(AVFormatContext& format, int stream, AVCodecContext& decoder) {
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    if (!packet || !frame) throw std::bad_alloc();
    // Packets of other tracks count too, so a movie with sound may have fewer than 300 video
    // packets tried.
    for (int read = 0; read < maxPacketsRead && av_read_frame(&format, packet.get()) >= 0; ++read) {
        const bool video = packet->stream_index == stream;
        const int sent = video ? avcodec_send_packet(&decoder, packet.get()) : 0;
        av_packet_unref(packet.get());
        if (sent < 0) fail("the video is damaged");
        if (video && avcodec_receive_frame(&decoder, frame.get()) == 0) return frame;
    }
    // A decoder that reorders pictures may still hold the only one of a short movie; the null
    // packet makes it come out.
    avcodec_send_packet(&decoder, nullptr);
    if (avcodec_receive_frame(&decoder, frame.get()) == 0) return frame;
    fail("the movie has no picture");
}

// Quarter turns clockwise that stand the picture upright.
int quarterTurns(const AVStream& stream) {
    const auto* matrix = reinterpret_cast<const std::int32_t*>(
        av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    if (!matrix) return 0;
    const double counterclockwise = av_display_rotation_get(matrix);
    if (std::isnan(counterclockwise)) return 0;
    // The library's angle is counterclockwise: -90 gives 1 turn, 90 gives -1 and so 3, and a
    // slight tilt of 2 degrees gives 0.
    const long turns = std::lround(-counterclockwise / 90.0) % 4;
    return static_cast<int>(turns < 0 ? turns + 4 : turns);
}

// Shrinks but never enlarges, with one scale for both sides. At scale 0.1 a side of 3 would round
// to 0, so it is raised to 1. Both sides must be above zero, which ofMovie() checks first.
Size fitted(Size upright) {
    const double scale = std::min({1.0, double(ReplayThumbnail::maxWidth) / upright.width,
                                   double(ReplayThumbnail::maxHeight) / upright.height});
    return {std::max(1, static_cast<int>(std::lround(upright.width * scale))),
            std::max(1, static_cast<int>(std::lround(upright.height * scale)))};
}

std::vector<std::uint32_t> scaled(const AVFrame& frame, Size size) {
    // RGB32 is one native 32-bit number per pixel with alpha on top, which lets ofMovie() set
    // alpha by a mask. Rows are packed without padding, as turned() expects.
    ScalerPtr scaler(sws_getContext(
        frame.width, frame.height, static_cast<AVPixelFormat>(frame.format), size.width,
        size.height, AV_PIX_FMT_RGB32, SWS_AREA, nullptr, nullptr, nullptr));
    if (!scaler) fail("the picture format cannot be converted");
    std::vector<std::uint32_t> pixels(std::size_t(size.width) * size.height);
    std::uint8_t* planes[1] = {reinterpret_cast<std::uint8_t*>(pixels.data())};
    const int strides[1] = {size.width * 4};
    sws_scale(scaler.get(), frame.data, frame.linesize, 0, frame.height, planes, strides);
    return pixels;
}

// Turns `pixels` of `size` by `turns` quarter turns clockwise.
std::vector<std::uint32_t> turned(const std::vector<std::uint32_t>& pixels, Size size, int turns) {
    if (turns == 0) return pixels;
    std::vector<std::uint32_t> result(pixels.size());
    const int w = size.width;
    const int h = size.height;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::uint32_t pixel = pixels[std::size_t(y) * w + x];
            // Odd turns swap the sides, so rows of the result are `h` long. With w = 3 and h = 2
            // the top left pixel goes to index 1, the top right, for one turn and to index 4, the
            // bottom left, for three.
            if (turns == 1) result[std::size_t(x) * h + (h - 1 - y)] = pixel;
            if (turns == 2) result[std::size_t(h - 1 - y) * w + (w - 1 - x)] = pixel;
            if (turns == 3) result[std::size_t(w - 1 - x) * h + y] = pixel;
        }
    }
    return result;
}

}  // namespace

ReplayThumbnail ReplayThumbnail::ofMovie(const std::filesystem::path& file) {
    InputPtr format = LocalMovie::open(file);
    if (!format) fail("the file is no readable movie");
    const AVStream* video = LocalMovie::firstVideoTrack(*format);
    if (!video) fail("the movie has no video");
    const AVStream& stream = *video;
    CodecContextPtr decoder = openDecoder(stream);
    FramePtr frame = firstFrame(*format, stream.index, *decoder);
    if (frame->width <= 0 || frame->height <= 0) fail("the picture has no size");

    const int turns = quarterTurns(stream);
    const bool sideways = turns % 2 == 1;
    const Size upright =
        fitted(sideways ? Size{frame->height, frame->width} : Size{frame->width, frame->height});
    // Scaling comes before turning, so it needs the sides as the decoder gives them: a 1920x1080
    // picture with one turn is fitted as 1080x1920, then swapped back.
    const Size stored = sideways ? Size{upright.height, upright.width} : upright;
    std::vector<std::uint32_t> pixels = turned(scaled(*frame, stored), stored, turns);
    // Movies have no alpha: every pixel is opaque.
    for (std::uint32_t& pixel : pixels) pixel |= 0xff000000u;
    return ReplayThumbnail(upright.width, upright.height, std::move(pixels));
}

ReplayThumbnail ReplayThumbnail::ofStill(const std::filesystem::path& file) {
    const std::string bytes =
        Folder::open(file.parent_path()).readFile(file.filename().string(), LogoImage::maxBytes);
    LogoImage image = LogoImage::decode(asBytes(bytes));
    return ReplayThumbnail(static_cast<int>(image.width()), static_cast<int>(image.height()),
                           image.pixels());
}

}  // namespace quelvo
