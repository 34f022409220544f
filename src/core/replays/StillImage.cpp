#include "replays/StillImage.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/QuelvoError.hpp"
#include "base/Text.hpp"
#include "base/Uuid.hpp"
#include "media/LibavPointers.hpp"
#include "media/PictureHeader.hpp"
#include "platform/AtomicFile.hpp"
#include "platform/FileError.hpp"

namespace quelvo {

namespace {

constexpr const char* invalidImage =
    "Choose a valid, non-animated JPG or PNG image. The current selection is unchanged.";
constexpr const char* unavailableStill = "Saved image is unavailable. Load the image again.";
constexpr int width = 1280;
constexpr int height = 720;

// The whole file, or `failure` when it cannot be read or is larger than `limit`.
std::vector<std::uint8_t> contentOf(const std::filesystem::path& path, std::uintmax_t limit,
                                    const char* failure) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > limit || !std::filesystem::is_regular_file(path))
        throw QuelvoError(failure);
    std::ifstream input(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(size);
    if (!input.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size))) {
        throw QuelvoError(failure);
    }
    return bytes;
}

// The file's one picture, decoded in full (never a thumbnail stored inside it); none on failure.
FramePtr decoded(ByteView file, const PictureHeader& header) {
    const AVCodec* codec = avcodec_find_decoder(
        header.format == PictureHeader::Format::png ? AV_CODEC_ID_PNG : AV_CODEC_ID_MJPEG);
    if (codec == nullptr) return nullptr;
    CodecContextPtr context(avcodec_alloc_context3(codec));
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    if (!context || !packet || !frame) throw std::bad_alloc();
    context->max_pixels = std::int64_t(StillImage::maximumPixels);
    context->thread_count = 1;
    if (avcodec_open2(context.get(), codec, nullptr) < 0) return nullptr;
    // The decoder reads a little past the end, so the packet owns a padded copy.
    if (av_new_packet(packet.get(), int(file.size())) < 0) throw std::bad_alloc();
    std::memcpy(packet->data, file.data(), file.size());
    if (avcodec_send_packet(context.get(), packet.get()) < 0 ||
        avcodec_send_packet(context.get(), nullptr) < 0 ||
        avcodec_receive_frame(context.get(), frame.get()) < 0) {
        return nullptr;
    }
    if (std::uint32_t(frame->width) != header.width ||
        std::uint32_t(frame->height) != header.height) {
        return nullptr;
    }
    return frame;
}

// `frame` resampled to `toWidth` x `toHeight` BGRA rows of `stride` bytes at `out`.
bool convert(const AVFrame& frame, int toWidth, int toHeight, std::uint8_t* out, int stride) {
    ScalerPtr scaler(sws_getContext(frame.width, frame.height, AVPixelFormat(frame.format), toWidth,
                                    toHeight, AV_PIX_FMT_BGRA, SWS_LANCZOS | SWS_ACCURATE_RND,
                                    nullptr, nullptr, nullptr));
    if (!scaler) return false;
    std::uint8_t* planes[1] = {out};
    const int strides[1] = {stride};
    return sws_scale(scaler.get(), frame.data, frame.linesize, 0, frame.height, planes, strides) ==
           toHeight;
}

// Orientations 5 to 8 turn the picture by a quarter.
bool swapsSides(int orientation) {
    return orientation >= 5;
}

// The stored pixel shown at (x, y) of the upright picture, for a stored picture of w x h.
std::pair<int, int> storedPixel(int orientation, int x, int y, int w, int h) {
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

struct Fit {
    int width = 0;
    int height = 0;
};

// Reduced to at most 1280 on its largest side, then scaled by the smaller of 1280 ÷ width and
// 720 ÷ height.
Fit fitted(double uprightWidth, double uprightHeight) {
    const double reduce = std::min(1.0, 1280.0 / std::max(uprightWidth, uprightHeight));
    const double w = uprightWidth * reduce;
    const double h = uprightHeight * reduce;
    const double scale = std::min(1280.0 / w, 720.0 / h);
    return {std::clamp(int(std::lround(w * scale)), 1, width),
            std::clamp(int(std::lround(h * scale)), 1, height)};
}

// The upright, fitted picture centred on opaque black, as RGBA rows of 1280 pixels.
std::vector<std::uint8_t> composed(const AVFrame& picture, int orientation) {
    const bool swapped = swapsSides(orientation);
    const Fit fit =
        swapped ? fitted(picture.height, picture.width) : fitted(picture.width, picture.height);
    // Resampled in the stored orientation, then turned pixel by pixel.
    const int storedWidth = swapped ? fit.height : fit.width;
    const int storedHeight = swapped ? fit.width : fit.height;
    std::vector<std::uint8_t> stored(std::size_t(storedWidth) * std::size_t(storedHeight) * 4);
    if (!convert(picture, storedWidth, storedHeight, stored.data(), storedWidth * 4)) {
        throw QuelvoError(invalidImage);
    }
    std::vector<std::uint8_t> canvas(std::size_t(width) * height * 4, 0);
    const int left = (width - fit.width) / 2;
    const int top = (height - fit.height) / 2;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) canvas[(std::size_t(y) * width + x) * 4 + 3] = 255;
    }
    for (int y = 0; y < fit.height; ++y) {
        for (int x = 0; x < fit.width; ++x) {
            const auto [sx, sy] = storedPixel(orientation, x, y, storedWidth, storedHeight);
            const std::uint8_t* bgra = &stored[(std::size_t(sy) * storedWidth + sx) * 4];
            std::uint8_t* rgba = &canvas[(std::size_t(top + y) * width + left + x) * 4];
            // Drawn over black: each colour weighted by its coverage.
            const unsigned alpha = bgra[3];
            rgba[0] = std::uint8_t((bgra[2] * alpha + 127) / 255);
            rgba[1] = std::uint8_t((bgra[1] * alpha + 127) / 255);
            rgba[2] = std::uint8_t((bgra[0] * alpha + 127) / 255);
        }
    }
    return canvas;
}

std::string pngOf(const std::vector<std::uint8_t>& rgba) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PNG);
    if (codec == nullptr) throw QuelvoError("Cannot save this image.");
    CodecContextPtr context(avcodec_alloc_context3(codec));
    FramePtr frame(av_frame_alloc());
    PacketPtr packet(av_packet_alloc());
    if (!context || !frame || !packet) throw std::bad_alloc();
    context->width = width;
    context->height = height;
    context->pix_fmt = AV_PIX_FMT_RGBA;
    context->time_base = AVRational{1, 1};
    if (avcodec_open2(context.get(), codec, nullptr) < 0)
        throw QuelvoError("Cannot save this image.");
    frame->width = width;
    frame->height = height;
    frame->format = AV_PIX_FMT_RGBA;
    frame->data[0] = const_cast<std::uint8_t*>(rgba.data());
    frame->linesize[0] = width * 4;
    if (avcodec_send_frame(context.get(), frame.get()) < 0 ||
        avcodec_receive_packet(context.get(), packet.get()) < 0) {
        throw QuelvoError("Image could not be saved. The current selection is unchanged.");
    }
    return std::string(reinterpret_cast<const char*>(packet->data), std::size_t(packet->size));
}

PictureHeader headerOrFail(ByteView file, const char* failure) {
    try {
        return PictureHeader::read(file);
    } catch (const CodedError<PictureHeaderError>&) {
        throw QuelvoError(failure);
    }
}

}  // namespace

bool StillImage::isPictureName(const std::filesystem::path& file) {
    const std::string extension = text::asciiLowercased(file.extension().string());
    return extension == ".png" || extension == ".jpg" || extension == ".jpeg";
}

std::filesystem::path StillImage::prepare(const std::filesystem::path& source,
                                          const std::filesystem::path& folder) {
    const std::vector<std::uint8_t> file = contentOf(source, maximumBytes, invalidImage);
    const PictureHeader header = headerOrFail(file, invalidImage);
    if (header.animated || std::uint64_t(header.width) * header.height > maximumPixels) {
        throw QuelvoError(invalidImage);
    }
    const FramePtr picture = decoded(file, header);
    if (!picture) throw QuelvoError(invalidImage);
    std::vector<std::uint8_t> canvas;
    try {
        canvas = composed(*picture, header.orientation);
    } catch (const std::bad_alloc&) {
        throw QuelvoError("Cannot prepare this image.");
    }
    const std::string png = pngOf(canvas);
    std::filesystem::create_directories(folder);
    const std::filesystem::path output = folder / ("Still-" + Uuid::random().upperText() + ".png");
    try {
        AtomicFile::write(output, png);
    } catch (const FileError&) {
        throw QuelvoError("Image could not be saved. The current selection is unchanged.");
    }
    return output;
}

FrameRef StillImage::frame(const std::filesystem::path& still) {
    const std::vector<std::uint8_t> file = contentOf(still, maximumBytes, unavailableStill);
    const PictureHeader header = headerOrFail(file, unavailableStill);
    if (header.format != PictureHeader::Format::png || header.animated ||
        header.width != std::uint32_t(width) || header.height != std::uint32_t(height)) {
        throw QuelvoError(unavailableStill);
    }
    const FramePtr picture = decoded(file, header);
    if (!picture) throw QuelvoError(unavailableStill);
    std::shared_ptr<ProgramFrame> frame;
    try {
        frame = std::make_shared<ProgramFrame>(width, height);
    } catch (const std::bad_alloc&) {
        throw QuelvoError("Cannot prepare image frame.");
    }
    if (!convert(*picture, width, height, reinterpret_cast<std::uint8_t*>(frame->bytes().data()),
                 int(frame->bytesPerRow()))) {
        throw QuelvoError("Cannot prepare image frame.");
    }
    return frame;
}

}  // namespace quelvo
