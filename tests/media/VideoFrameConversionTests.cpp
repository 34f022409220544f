/*
 * Paints one picture, four coloured quadrants, into captured frames of several pixel formats,
 * converts them with convertToBGRA and compares the middle of the quadrants with the colours they
 * were painted from. quadrantColour serves both sides: the frame builders paint with it and
 * expectQuadrants asks it for the expected colour at the destination size. The MJPEG pictures are
 * encoded by running ffmpeg, so those tests need that program on the machine. The last test turns
 * to frames whose bytes do not fit their declared format or size and expects a QuelvoError.
 */
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "base/QuelvoError.hpp"
#include "media/CapturedVideoFrame.hpp"
#include "peers/ChildProcess.hpp"
#include "peers/TemporaryFolder.hpp"

namespace quelvo {
namespace {

struct Rgb {
    int r, g, b;
};
struct Yuv {
    std::uint8_t y, u, v;
};

// BT.601 limited range, as capture devices send it.
Yuv toYuv(Rgb c) {
    // Rounds to the nearest integer and does not limit the range. The four quadrant colours give
    // values from 34 to 240, so none wraps in the cast; check this again before adding a colour.
    auto clamp = [](double value) { return static_cast<std::uint8_t>(std::lround(value)); };
    // Red (255, 0, 0) gives y = 16 + 65.5 = 82, u = 128 - 37.7 = 90 and v = 128 + 111.9 = 240.
    return {clamp(16 + 0.257 * c.r + 0.504 * c.g + 0.098 * c.b),
            clamp(128 - 0.148 * c.r - 0.291 * c.g + 0.439 * c.b),
            clamp(128 + 0.439 * c.r - 0.368 * c.g - 0.071 * c.b)};
}

// Four quadrants: red, green / blue, white.
Rgb quadrantColour(int x, int y, int width, int height) {
    // At a width of 1920 the pixel 959 is still left and 960 is the first on the right.
    const bool right = x >= width / 2;
    const bool bottom = y >= height / 2;
    if (!bottom) return right ? Rgb{0, 255, 0} : Rgb{255, 0, 0};
    return right ? Rgb{255, 255, 255} : Rgb{0, 0, 255};
}

// Two neighbouring pixels share four bytes, Y U Y V, so the loop steps by two and takes the colour
// of the left pixel for both. The width has to be even, or the last pair would write past its row.
CapturedVideoFrame yuyvFrame(int width, int height) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 2);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; x += 2) {
            const Yuv c = toYuv(quadrantColour(x, y, width, height));
            std::uint8_t* p = &bytes[(static_cast<std::size_t>(y) * width + x) * 2];
            p[0] = c.y, p[1] = c.u, p[2] = c.y, p[3] = c.v;
        }
    }
    // The fourth value is the length of a row in bytes, two per pixel here and without padding.
    return {CapturePixelFormat::yuyv, width, height, width * 2,
            std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes))};
}

// A full-size luma plane is followed by one plane of interleaved U and V at half the size both
// ways, hence 3/2 bytes per pixel: 1920x1080 takes 2073600 + 1036800 bytes. Width and height have
// to be even.
CapturedVideoFrame nv12Frame(int width, int height) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 3 / 2);
    std::uint8_t* uv = bytes.data() + static_cast<std::size_t>(width) * height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Yuv c = toYuv(quadrantColour(x, y, width, height));
            bytes[static_cast<std::size_t>(y) * width + x] = c.y;
            // The top left pixel of a 2x2 block supplies the chroma for all four. Since x is even
            // here, it serves directly as the offset of U, with V right after it: pixel (2, 2)
            // writes uv[width + 2] and uv[width + 3].
            if (y % 2 == 0 && x % 2 == 0) {
                uv[static_cast<std::size_t>(y / 2) * width + x] = c.u;
                uv[static_cast<std::size_t>(y / 2) * width + x + 1] = c.v;
            }
        }
    }
    return {CapturePixelFormat::nv12, width, height, width,
            std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes))};
}

// The colours go in without the YUV step, so a failure with this frame alone points at scaling or
// channel order and not at the colour matrix.
CapturedVideoFrame bgraFrame(int width, int height) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb c = quadrantColour(x, y, width, height);
            std::uint8_t* p = &bytes[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = static_cast<std::uint8_t>(c.b), p[1] = static_cast<std::uint8_t>(c.g);
            p[2] = static_cast<std::uint8_t>(c.r), p[3] = 255;
        }
    }
    return {CapturePixelFormat::bgra, width, height, width * 4,
            std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes))};
}

// A JPEG of the quadrant pattern, made by the encoder of the stack's media tools.
std::vector<std::uint8_t> quadrantJpeg(int width, int height,
                                       const std::string& pixelFormat = "yuvj422p") {
    const peers::TemporaryFolder folder;
    std::string raw;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb c = quadrantColour(x, y, width, height);
            raw += {static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)};
        }
    }
    // Raw video has no header, so the pixel format and size before -i describe the input, while
    // the -pix_fmt after it picks the chroma layout of the JPEG. The default Huffman setting makes
    // the encoder use the standard tables; with optimised ones, a picture stripped by
    // withoutHuffmanTables could no longer be decoded.
    const auto outcome =
        peers::ChildProcess::run({"ffmpeg",
                                  "-loglevel",
                                  "error",
                                  "-y",
                                  "-f",
                                  "rawvideo",
                                  "-pix_fmt",
                                  "rgb24",
                                  "-s",
                                  std::to_string(width) + "x" + std::to_string(height),
                                  "-i",
                                  folder.write("pattern.rgb", raw).string(),
                                  "-frames:v",
                                  "1",
                                  "-c:v",
                                  "mjpeg",
                                  "-huffman",
                                  "default",
                                  "-pix_fmt",
                                  pixelFormat,
                                  "-q:v",
                                  "2",
                                  "-f",
                                  "mjpeg",
                                  (folder.path() / "pattern.jpg").string()},
                                 std::chrono::seconds(30));
    // An empty result stands for a failed encoder run; the callers assert on it before they use
    // the bytes.
    if (!outcome.exit.succeeded()) return {};
    const std::string jpeg = folder.read("pattern.jpg");
    return {jpeg.begin(), jpeg.end()};
}

// Webcams leave the Huffman tables out of their MJPEG frames and rely on the standard ones.
std::vector<std::uint8_t> withoutHuffmanTables(const std::vector<std::uint8_t>& jpeg) {
    // The start-of-image marker has no length field, so it is copied before the walk over the
    // segments begins. The input must hold at least these two bytes.
    std::vector<std::uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
        const std::uint8_t marker = jpeg[at + 1];
        // The length is big-endian and counts its own two bytes but not the marker. FF C4 01 A2
        // means 418, so the next segment starts 420 bytes further on.
        const std::size_t length = (jpeg[at + 2] << 8) | jpeg[at + 3];
        if (marker == 0xDA) break;  // the scan runs to the end
        // 0xC4 defines Huffman tables. Such segments are skipped wherever they stand before the
        // scan, as an encoder may write several.
        if (marker != 0xC4)
            out.insert(out.end(), jpeg.begin() + at, jpeg.begin() + at + 2 + length);
        at += 2 + length;
    }
    out.insert(out.end(), jpeg.begin() + at, jpeg.end());
    return out;
}

// Compressed bytes have no rows, so the row length is given as 0.
CapturedVideoFrame mjpegFrame(std::vector<std::uint8_t> bytes, int width, int height) {
    return {CapturePixelFormat::mjpeg, width, height, 0,
            std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes))};
}

// Converts to the destination size and checks the middle of each quadrant.
void expectQuadrants(const CapturedVideoFrame& frame, int width, int height, int tolerance) {
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(width) * height * 4);
    frame.convertToBGRA(bgra.data(), width * 4, width, height);
    // At 1280x720 these are (320, 180), (960, 180), (320, 540) and (960, 540), far from the
    // borders, where scaling and shared chroma blend neighbouring colours.
    for (auto [fx, fy] : std::array<std::pair<double, double>, 4>{
             {{0.25, 0.25}, {0.75, 0.25}, {0.25, 0.75}, {0.75, 0.75}}}) {
        const int x = static_cast<int>(fx * width);
        const int y = static_cast<int>(fy * height);
        // The quadrants are fractions of the picture, so the expected colour holds whatever size
        // the source had, even when the aspect ratio changes.
        const Rgb want = quadrantColour(x, y, width, height);
        const std::uint8_t* p = &bgra[(static_cast<std::size_t>(y) * width + x) * 4];
        SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
        EXPECT_NEAR(p[2], want.r, tolerance);
        EXPECT_NEAR(p[1], want.g, tolerance);
        EXPECT_NEAR(p[0], want.b, tolerance);
        EXPECT_EQ(p[3], 255);
    }
}

TEST(VideoFrameConversion, DriverBytesBecomeProgramBgraAtAnySize) {
    struct Case {
        const char* name;
        CapturedVideoFrame frame;
        int width;
        int height;
    };
    const Case cases[] = {
        {"yuyv 1080p scaled", yuyvFrame(1920, 1080), 1280, 720},
        {"yuyv 720p unscaled", yuyvFrame(1280, 720), 1280, 720},
        {"yuyv 640x480 stretched", yuyvFrame(640, 480), 1280, 720},
        {"nv12 1080p scaled", nv12Frame(1920, 1080), 1280, 720},
        {"nv12 720p unscaled", nv12Frame(1280, 720), 1280, 720},
        {"bgra 1080p scaled", bgraFrame(1920, 1080), 1280, 720},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The tolerance leaves room for rounding to 8-bit YUV and back.
        expectQuadrants(c.frame, c.width, c.height, 6);
    }
}

TEST(VideoFrameConversion, MjpegWithAndWithoutHuffmanTablesDecodes) {
    // 4:2:0 in the usual layout, and 4:2:2 laid out as luma 2x2 with chroma 1x2.
    for (const char* pixelFormat : {"yuvj420p", "yuvj422p", "yuvj444p"}) {
        SCOPED_TRACE(pixelFormat);
        const auto jpeg = quadrantJpeg(1920, 1080, pixelFormat);
        ASSERT_FALSE(jpeg.empty()) << "ffmpeg could not make the test picture";
        const auto stripped = withoutHuffmanTables(jpeg);
        // Shows that tables really were removed; otherwise the stripped case would only repeat the
        // first one.
        ASSERT_LT(stripped.size(), jpeg.size());

        // JPEG is lossy, so the tolerance is wider than for the raw formats.
        expectQuadrants(mjpegFrame(jpeg, 1920, 1080), 1280, 720, 10);
        expectQuadrants(mjpegFrame(stripped, 1920, 1080), 1280, 720, 10);
        expectQuadrants(mjpegFrame(jpeg, 1920, 1080), 1920, 1080, 10);
    }
}

TEST(VideoFrameConversion, BytesThatDoNotHoldTheDeclaredPictureAreRefused) {
    const auto jpeg = quadrantJpeg(64, 48);
    ASSERT_FALSE(jpeg.empty());
    auto shortYuyv = yuyvFrame(64, 48);
    // A YUYV picture of 64x48 needs 64 * 48 * 2 = 6144 bytes, and this one has 100.
    shortYuyv.bytes = std::make_shared<const std::vector<std::uint8_t>>(100, 0);
    auto shortNv12 = nv12Frame(64, 48);
    // Exactly the luma plane, 3072 of the 4608 bytes needed, so a check that forgets the chroma
    // plane would let it pass.
    shortNv12.bytes = std::make_shared<const std::vector<std::uint8_t>>(64 * 48, 0);
    const CapturedVideoFrame refused[] = {
        shortYuyv,
        shortNv12,
        mjpegFrame({0xFF, 0xD8, 0x00, 0x01, 0x02}, 64, 48),
        mjpegFrame(std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + jpeg.size() / 3), 64, 48),
        mjpegFrame(jpeg, 1920, 1080),  // says 1080p, holds 64x48
        CapturedVideoFrame{CapturePixelFormat::yuyv, 64, 48, 128, nullptr},
    };
    // The destination is big enough for the requested size, which leaves the source as the only
    // reason to refuse.
    std::vector<std::uint8_t> bgra(1280 * 720 * 4);
    for (const auto& frame : refused) {
        EXPECT_THROW(frame.convertToBGRA(bgra.data(), 1280 * 4, 1280, 720), QuelvoError);
    }
}

}  // namespace
}  // namespace quelvo
