// A captured 1920x1080 frame to the program's 1280x720 BGRA, per source format: our converter
// (libyuv, with libavcodec decoding MJPEG) against libswscale, beside a plain copy of a frame.
// Reference: one tick lasts 33.3 ms and up to three cameras are converted per tick.
#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}
#include <jpeglib.h>
#include <libyuv.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "media/CapturedVideoFrame.hpp"

namespace {

using quelvo::CapturedVideoFrame;
using quelvo::CapturePixelFormat;

// Both sizes are 16:9, so one factor of 1.5 fits both axes (1920/1280 = 1080/720) and nothing is
// cropped or stretched. The widths must stay even: YUYV stores pixels in pairs and the chroma
// planes below are half as wide.
constexpr int sourceWidth = 1920;
constexpr int sourceHeight = 1080;
constexpr int programWidth = 1280;
constexpr int programHeight = 720;

// A camera-like picture: smooth gradients with some edges and grain, so that the JPEG is of
// a webcam's size (a few hundred kilobytes at 1080p).
std::uint8_t lumaAt(int x, int y) {
    // A checkerboard of 120x90 cells, adding 0 or 40: (120, 0) gives 1 % 2 * 40 = 40, while (120,
    // 90) gives 2 % 2 * 40 = 0.
    const int edges = ((x / 120 + y / 90) % 2) * 40;
    // The products wrap in unsigned arithmetic, where signed ints would overflow. The shift keeps
    // the top three bits of 32, so the grain is 0 to 7.
    const int grain = static_cast<int>(
        (static_cast<unsigned>(x) * 2654435761u ^ static_cast<unsigned>(y) * 40503u) >> 29);
    // The sum is at most 159 + 119 + 40 + 7 = 325. The modulo folds it into 0..219 and the offset
    // lifts that to 16..235, the range of video luma; 325 would become 105 and then 121.
    return static_cast<std::uint8_t>(16 + (x / 12 + y / 9 + edges + grain) % 220);
}

std::vector<std::uint8_t> yuyvPicture() {
    std::vector<std::uint8_t> bytes(sourceWidth * sourceHeight * 2);
    for (int y = 0; y < sourceHeight; ++y) {
        for (int x = 0; x < sourceWidth; x += 2) {
            // Four bytes hold two pixels, Y U Y V, with one chroma pair between them. At x = 2, y
            // = 1 the group starts at byte (1920 + 2) * 2 = 3844.
            std::uint8_t* p = &bytes[(y * sourceWidth + x) * 2];
            // Chroma ramps across the picture: U reaches 1918 / 8 = 239 at the right edge and V
            // reaches 1079 / 5 = 215 at the bottom, so neither wraps in its byte.
            p[0] = lumaAt(x, y), p[1] = static_cast<std::uint8_t>(x / 8);
            p[2] = lumaAt(x + 1, y), p[3] = static_cast<std::uint8_t>(y / 5);
        }
    }
    return bytes;
}

std::vector<std::uint8_t> nv12Picture() {
    // A full plane of luma, then interleaved UV at half the width and half the height: 2,073,600 +
    // 1,036,800 bytes.
    std::vector<std::uint8_t> bytes(sourceWidth * sourceHeight * 3 / 2);
    for (int y = 0; y < sourceHeight; ++y) {
        for (int x = 0; x < sourceWidth; ++x) bytes[y * sourceWidth + x] = lumaAt(x, y);
    }
    // The cast keeps the low byte of i * 13. The largest product is about 40 million, well within
    // an int.
    for (int i = sourceWidth * sourceHeight; i < static_cast<int>(bytes.size()); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 13);
    }
    return bytes;
}

// A 4:2:2 JPEG from libjpeg, laid out as UVC webcams send it (luma 2x1, chroma 1x1), or as
// some encoders do (luma 2x2, chroma 1x2), which libyuv's decoder refuses.
std::vector<std::uint8_t> mjpegPicture(bool webcamLayout = true) {
    const auto yuyv = yuyvPicture();
    std::vector<std::uint8_t> rgb(sourceWidth * sourceHeight * 3);
    std::vector<std::uint8_t> argb(sourceWidth * sourceHeight * 4);
    libyuv::YUY2ToARGB(yuyv.data(), sourceWidth * 2, argb.data(), sourceWidth * 4, sourceWidth,
                       sourceHeight);
    // libyuv's RAW is R, G, B in memory, as JCS_RGB expects; its RGB24 is B, G, R and would swap
    // red and blue.
    libyuv::ARGBToRAW(argb.data(), sourceWidth * 4, rgb.data(), sourceWidth * 3, sourceWidth,
                      sourceHeight);
    jpeg_compress_struct compressor{};
    jpeg_error_mgr errors{};
    // The error manager must be in place before jpeg_create_compress, which may already report
    // through it. The standard one exits the process on a fatal error, so no return codes are
    // checked here.
    compressor.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compressor);
    // With a null buffer and a zero size, jpeg_mem_dest allocates the output itself and replaces
    // it with a larger one as the JPEG grows.
    unsigned char* output = nullptr;
    unsigned long outputSize = 0;
    jpeg_mem_dest(&compressor, &output, &outputSize);
    compressor.image_width = sourceWidth;
    compressor.image_height = sourceHeight;
    compressor.input_components = 3;
    compressor.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space and overwrite quality and sampling factors, so this
    // call comes after the former and before the latter.
    jpeg_set_defaults(&compressor);
    jpeg_set_quality(&compressor, 85, TRUE);
    // Only the ratio of luma to chroma factors sets the subsampling. 2x1 over 1x1 and 2x2 over 1x2
    // both halve chroma in width alone, so both are 4:2:2, but the second codes blocks of 16x16
    // pixels instead of 16x8.
    compressor.comp_info[0].h_samp_factor = 2;
    compressor.comp_info[0].v_samp_factor = webcamLayout ? 1 : 2;
    for (int chroma : {1, 2}) {
        compressor.comp_info[chroma].h_samp_factor = 1;
        compressor.comp_info[chroma].v_samp_factor = webcamLayout ? 1 : 2;
    }
    jpeg_start_compress(&compressor, TRUE);
    // jpeg_write_scanlines advances next_scanline, which ends the loop.
    while (compressor.next_scanline < compressor.image_height) {
        JSAMPROW row = &rgb[compressor.next_scanline * sourceWidth * 3];
        jpeg_write_scanlines(&compressor, &row, 1);
    }
    jpeg_finish_compress(&compressor);
    // The output pointer and size are final only after jpeg_finish_compress has flushed the last
    // bytes, and the copy must be made before the buffer is freed.
    std::vector<std::uint8_t> bytes(output, output + outputSize);
    jpeg_destroy_compress(&compressor);
    // jpeg_destroy_compress leaves the memory destination's buffer to the caller. It came from
    // malloc, hence free.
    free(output);
    return bytes;
}

CapturedVideoFrame frameOf(CapturePixelFormat format) {
    switch (format) {
        case CapturePixelFormat::yuyv:
            return {format, sourceWidth, sourceHeight, sourceWidth * 2,
                    std::make_shared<const std::vector<std::uint8_t>>(yuyvPicture())};
        case CapturePixelFormat::nv12:
            return {format, sourceWidth, sourceHeight, sourceWidth,
                    std::make_shared<const std::vector<std::uint8_t>>(nv12Picture())};
        // Any format other than the two above gets the JPEG in the webcam layout. Its stride is 0,
        // as compressed bytes have no rows.
        default:
            return {CapturePixelFormat::mjpeg, sourceWidth, sourceHeight, 0,
                    std::make_shared<const std::vector<std::uint8_t>>(mjpegPicture())};
    }
}

std::vector<std::uint8_t> programFrame() {
    return std::vector<std::uint8_t>(programWidth * programHeight * 4);
}

void BM_CopyProgramFrame(benchmark::State& state) {
    const auto source = programFrame();
    auto destination = programFrame();
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), source.size());
        // Tells the compiler that memory may be read here, so it can't drop the copy whose result
        // nobody uses.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(source.size()));
}
BENCHMARK(BM_CopyProgramFrame);

// What every captured frame costs at once: the copy out of the driver's buffer.
void BM_CopyOutDriverBuffer1080pYuyv(benchmark::State& state) {
    const auto source = yuyvPicture();
    for (auto _ : state) {
        // Each pass also pays for allocating and releasing the 4,147,200 byte buffer, not for the
        // copying alone.
        auto copy = std::make_shared<const std::vector<std::uint8_t>>(source.begin(), source.end());
        benchmark::DoNotOptimize(copy);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(source.size()));
}
BENCHMARK(BM_CopyOutDriverBuffer1080pYuyv);

void BM_Ours(benchmark::State& state, CapturePixelFormat format) {
    // The picture is built, and for MJPEG encoded, before the loop, so only the conversion is
    // timed.
    const auto frame = frameOf(format);
    state.counters["source_bytes"] = static_cast<double>(frame.bytes->size());
    auto destination = programFrame();
    for (auto _ : state) {
        frame.convertToBGRA(destination.data(), programWidth * 4, programWidth, programHeight);
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(BM_Ours, Yuyv, CapturePixelFormat::yuyv);
BENCHMARK_CAPTURE(BM_Ours, Nv12, CapturePixelFormat::nv12);
BENCHMARK_CAPTURE(BM_Ours, Mjpeg, CapturePixelFormat::mjpeg);

// The libavcodec path that takes the JPEG layouts libyuv refuses.
void BM_OursMjpegOtherLayout(benchmark::State& state) {
    const CapturedVideoFrame frame{
        CapturePixelFormat::mjpeg, sourceWidth, sourceHeight, 0,
        std::make_shared<const std::vector<std::uint8_t>>(mjpegPicture(false))};
    auto destination = programFrame();
    for (auto _ : state) {
        frame.convertToBGRA(destination.data(), programWidth * 4, programWidth, programHeight);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_OursMjpegOtherLayout);

// The other order with libyuv: scale the YUV planes first, then convert the smaller picture.
void BM_LibyuvScalePlanesFirstYuyv(benchmark::State& state) {
    const auto yuyv = yuyvPicture();
    const int cw = sourceWidth / 2;
    const int dcw = programWidth / 2;
    // 4:2:2 halves chroma in width only, so Y, U and V take 1 + 1/2 + 1/2 = 2 bytes per pixel,
    // laid end to end in one buffer.
    std::vector<std::uint8_t> planes(sourceWidth * sourceHeight * 2);
    std::vector<std::uint8_t> scaled(programWidth * programHeight * 2);
    std::uint8_t* y = planes.data();
    std::uint8_t* u = y + sourceWidth * sourceHeight;
    std::uint8_t* v = u + cw * sourceHeight;
    std::uint8_t* sy = scaled.data();
    std::uint8_t* su = sy + programWidth * programHeight;
    std::uint8_t* sv = su + dcw * programHeight;
    auto destination = programFrame();
    for (auto _ : state) {
        libyuv::YUY2ToI422(yuyv.data(), sourceWidth * 2, y, sourceWidth, u, cw, v, cw, sourceWidth,
                           sourceHeight);
        libyuv::I422Scale(y, sourceWidth, u, cw, v, cw, sourceWidth, sourceHeight, sy, programWidth,
                          su, dcw, sv, dcw, programWidth, programHeight, libyuv::kFilterBilinear);
        // Colour conversion now runs over 921,600 pixels instead of 2,073,600, at the price of
        // scaling three planes.
        libyuv::I422ToARGB(sy, programWidth, su, dcw, sv, dcw, destination.data(), programWidth * 4,
                           programWidth, programHeight);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LibyuvScalePlanesFirstYuyv);

void BM_LibyuvScalePlanesFirstNv12(benchmark::State& state) {
    const auto nv12 = nv12Picture();
    std::vector<std::uint8_t> scaled(programWidth * programHeight * 3 / 2);
    std::uint8_t* sy = scaled.data();
    std::uint8_t* suv = sy + programWidth * programHeight;
    auto destination = programFrame();
    for (auto _ : state) {
        // A UV row holds half as many samples as a luma row but two bytes for each, so both planes
        // share one stride.
        libyuv::NV12Scale(nv12.data(), sourceWidth, nv12.data() + sourceWidth * sourceHeight,
                          sourceWidth, sourceWidth, sourceHeight, sy, programWidth, suv,
                          programWidth, programWidth, programHeight, libyuv::kFilterBilinear);
        libyuv::NV12ToARGB(sy, programWidth, suv, programWidth, destination.data(),
                           programWidth * 4, programWidth, programHeight);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LibyuvScalePlanesFirstNv12);

SwsContext* scaler(AVPixelFormat from) {
    // The caller owns the context and releases it with sws_freeContext.
    return sws_getContext(sourceWidth, sourceHeight, from, programWidth, programHeight,
                          AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
}

void BM_Swscale(benchmark::State& state, CapturePixelFormat format) {
    const auto frame = frameOf(format);
    auto destination = programFrame();
    // BGRA is packed into one plane, so the other three entries stay empty.
    std::uint8_t* dst[4] = {destination.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {programWidth * 4, 0, 0, 0};
    if (format == CapturePixelFormat::mjpeg) {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
        AVCodecContext* context = avcodec_alloc_context3(codec);
        // Must be set before avcodec_open2. A single thread keeps the decoding on the benchmark's
        // own thread, where its CPU time is counted.
        context->thread_count = 1;
        avcodec_open2(context, codec, nullptr);
        AVPacket* packet = av_packet_alloc();
        AVFrame* picture = av_frame_alloc();
        // libavcodec may read past the end of a packet, so its input needs this many extra bytes,
        // zeroed here by the vector. packet->size leaves them out.
        std::vector<std::uint8_t> padded(frame.bytes->size() + AV_INPUT_BUFFER_PADDING_SIZE);
        std::memcpy(padded.data(), frame.bytes->data(), frame.bytes->size());
        // The full-range planar 4:2:2 that the decoder yields for the layout frameOf encodes;
        // another chroma layout would need another context.
        SwsContext* sws = scaler(AV_PIX_FMT_YUVJ422P);
        for (auto _ : state) {
            // The packet only borrows these bytes and holds no buffer reference, so av_packet_free
            // leaves them to the vector.
            packet->data = padded.data();
            packet->size = static_cast<int>(frame.bytes->size());
            avcodec_send_packet(context, packet);
            avcodec_receive_frame(context, picture);
            sws_scale(sws, picture->data, picture->linesize, 0, sourceHeight, dst, dstStride);
            benchmark::ClobberMemory();
        }
        sws_freeContext(sws);
        av_frame_free(&picture);
        av_packet_free(&packet);
        avcodec_free_context(&context);
        return;
    }
    const bool nv12 = format == CapturePixelFormat::nv12;
    SwsContext* sws = scaler(nv12 ? AV_PIX_FMT_NV12 : AV_PIX_FMT_YUYV422);
    // YUYV is a single packed plane with a stride of 3840. NV12 needs a second pointer, to the UV
    // rows that start right after the 2,073,600 luma bytes.
    const std::uint8_t* src[4] = {frame.bytes->data(),
                                  nv12 ? frame.bytes->data() + sourceWidth * sourceHeight : nullptr,
                                  nullptr, nullptr};
    int srcStride[4] = {frame.stride, nv12 ? sourceWidth : 0, 0, 0};
    for (auto _ : state) {
        sws_scale(sws, src, srcStride, 0, sourceHeight, dst, dstStride);
        benchmark::ClobberMemory();
    }
    sws_freeContext(sws);
}
BENCHMARK_CAPTURE(BM_Swscale, Yuyv, CapturePixelFormat::yuyv);
BENCHMARK_CAPTURE(BM_Swscale, Nv12, CapturePixelFormat::nv12);
BENCHMARK_CAPTURE(BM_Swscale, Mjpeg, CapturePixelFormat::mjpeg);

}  // namespace
