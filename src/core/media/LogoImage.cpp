/*
 * Decodes an untrusted-size PNG or JPEG logo into 32-bit pixels with alpha in the top byte, after
 * checking its limits. decode() first runs inspect(), which reads only the header and refuses
 * files that are too big or too wide, and then passes that header to the PNG or JPEG path. Each
 * path compares the decoded size with the header before copying pixels out. Cairo decodes PNG and
 * libavcodec JPEG, and both paths end in the same pixel layout. Refusals are thrown as coded
 * errors, which describe() puts into words.
 */
#include "media/LogoImage.hpp"

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "base/ByteOrder.hpp"
#include "media/LibavPointers.hpp"

namespace quelvo {

std::string_view describe(LogoImageError code) {
    switch (code) {
        case LogoImageError::tooManyBytes:
            return "logo file is larger than 5 MiB";
        case LogoImageError::notPngOrJpeg:
            return "logo is not a PNG or JPEG image";
        case LogoImageError::tooLarge:
            return "logo is larger than 4096 by 4096 pixels";
        case LogoImageError::damaged:
            return "logo image is damaged";
    }
    // Reached only by a value outside the enumeration; without it the function would end without
    // returning.
    return "logo image is damaged";
}

namespace {

[[noreturn]] void fail(LogoImageError code) {
    throw CodedError<LogoImageError>(code);
}

struct CairoSurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};

// Read position over the file for Cairo's callback. `at` never passes the end, so the subtraction
// in readPng cannot wrap.
struct PngSource {
    ByteView file;
    std::size_t at = 0;
};

cairo_status_t readPng(void* closure, unsigned char* data, unsigned int length) {
    auto& source = *static_cast<PngSource*>(closure);
    // A request beyond the end fails as a whole; no partial data is delivered.
    if (source.file.size() - source.at < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, source.file.data() + source.at, length);
    source.at += length;
    return CAIRO_STATUS_SUCCESS;
}

// Every chunk after the signature fits in the file, up to its end chunk. The PNG reader takes a
// chunk's length as written and makes room for all of it before reading, so a few hundred bytes
// announcing a text of gigabytes would cost as much memory.
bool chunksFit(ByteView file) {
    constexpr std::size_t signature = 8;
    // Length, type and, after the data, the checksum.
    constexpr std::size_t framing = 12;
    // The file must hold at least the eight signature bytes, or the subtraction in the loop
    // condition would wrap.
    std::size_t at = signature;
    while (file.size() - at >= framing) {
        const std::size_t length = readBigEndian(file, at, 4);
        // Comparing with what remains, rather than adding to `at`, avoids overflow, and it keeps
        // `at` within the file after the step below. With 100 bytes and `at` at 8, the largest
        // length accepted is 100 - 8 - 12 = 80.
        if (length > file.size() - at - framing) return false;
        // The end chunk has to pass the length test too. Bytes after it are not examined.
        if (std::memcmp(file.data() + at + 4, "IEND", 4) == 0) return true;
        // A first chunk of 13 data bytes moves from 8 to 8 + 12 + 13 = 33, the start of the next
        // chunk's length.
        at += framing + length;
    }
    return false;
}

}  // namespace

LogoImage::Header LogoImage::inspect(ByteView file) {
    // The byte limit comes before any parsing, and the side limit before any pixels are decoded. A
    // file or side exactly at its limit passes.
    if (file.size() > maxBytes) fail(LogoImageError::tooManyBytes);
    Header header{};
    try {
        const PictureHeader picture = PictureHeader::read(file);
        header = {picture.format, picture.width, picture.height};
    } catch (const CodedError<PictureHeaderError>& error) {
        // Header errors other than an unknown format all become `damaged`.
        fail(error.code() == PictureHeaderError::notPngOrJpeg ? LogoImageError::notPngOrJpeg
                                                              : LogoImageError::damaged);
    }
    if (header.width > maxSide || header.height > maxSide) fail(LogoImageError::tooLarge);
    return header;
}

LogoImage LogoImage::decode(ByteView file) {
    const Header header = inspect(file);
    return header.format == Format::png ? decodePng(file, header) : decodeJpeg(file, header);
}

LogoImage LogoImage::decodePng(ByteView file, const Header& header) {
    // This must come before Cairo sees the file, since its PNG reader allocates by the announced
    // lengths.
    if (!chunksFit(file)) fail(LogoImageError::damaged);
    PngSource source{file};
    std::unique_ptr<cairo_surface_t, CairoSurfaceDeleter> surface(
        cairo_image_surface_create_from_png_stream(readPng, &source));
    // Cairo reports failure through the surface's status, not through a null pointer.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) fail(LogoImageError::damaged);
    const cairo_format_t format = cairo_image_surface_get_format(surface.get());
    const auto width = static_cast<std::uint32_t>(cairo_image_surface_get_width(surface.get()));
    const auto height = static_cast<std::uint32_t>(cairo_image_surface_get_height(surface.get()));
    // The row copy below relies on four-byte pixels, which both accepted formats have.
    if (width != header.width || height != header.height ||
        (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)) {
        fail(LogoImageError::damaged);
    }

    // Cairo asks for a flush before its pixel memory is read directly.
    cairo_surface_flush(surface.get());
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface.get()));
    // RGB24 leaves the alpha byte undefined; an opaque pixel is its own premultiplied form.
    const std::uint32_t opaque = format == CAIRO_FORMAT_RGB24 ? 0xff000000u : 0;
    std::vector<std::uint32_t> pixels(std::size_t{width} * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        // Copied row by row because Cairo's stride may be larger than width x 4, while the result
        // is packed.
        std::memcpy(pixels.data() + std::size_t{y} * width, data + y * stride, width * 4);
        for (std::uint32_t x = 0; x < width; ++x) pixels[std::size_t{y} * width + x] |= opaque;
    }
    return LogoImage(width, height, std::move(pixels));
}

LogoImage LogoImage::decodeJpeg(ByteView file, const Header& header) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
    if (codec == nullptr) fail(LogoImageError::damaged);
    CodecContextPtr context(avcodec_alloc_context3(codec));
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    if (!context || !packet || !frame) throw std::bad_alloc();
    // Bounds what the decoder accepts by itself, in case the stream announces another size than
    // the header that was inspected.
    context->max_pixels = std::int64_t{maxSide} * maxSide;
    context->thread_count = 1;
    // Makes the decoder fail on errors it detects instead of returning a partly repaired picture.
    context->err_recognition = AV_EF_EXPLODE;
    if (avcodec_open2(context.get(), codec, nullptr) < 0) fail(LogoImageError::damaged);

    // The decoder reads a little past the end, so the packet owns a padded copy.
    if (av_new_packet(packet.get(), static_cast<int>(file.size())) < 0) throw std::bad_alloc();
    std::memcpy(packet->data, file.data(), file.size());
    if (avcodec_send_packet(context.get(), packet.get()) < 0 ||
        avcodec_send_packet(context.get(), nullptr) < 0 ||
        avcodec_receive_frame(context.get(), frame.get()) < 0) {
        fail(LogoImageError::damaged);
    }
    if (static_cast<std::uint32_t>(frame->width) != header.width ||
        static_cast<std::uint32_t>(frame->height) != header.height) {
        fail(LogoImageError::damaged);
    }

    // Source and result have the same size, so this only converts colour. RGB32 is a native-endian
    // word with alpha on top, the same layout as Cairo's ARGB32.
    ScalerPtr scaler(sws_getContext(
        frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
        frame->height, AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scaler) fail(LogoImageError::damaged);
    std::vector<std::uint32_t> pixels(std::size_t{header.width} * header.height);
    std::uint8_t* planes[1] = {reinterpret_cast<std::uint8_t*>(pixels.data())};
    const int strides[1] = {static_cast<int>(header.width * 4)};
    sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, planes, strides);
    // JPEG has no alpha: every pixel is opaque.
    for (std::uint32_t& pixel : pixels) pixel |= 0xff000000u;
    return LogoImage(header.width, header.height, std::move(pixels));
}

}  // namespace quelvo
