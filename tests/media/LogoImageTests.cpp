/*
 * Checks that logo files are judged by their header before decoding, and that decoding gives
 * 32-bit ARGB pixels. Small builders put together PNG and JPEG headers byte by byte, so sizes,
 * markers and lengths can be set to values an image writer would not produce. Refusals arrive as
 * CodedError, whose code tells an unknown format, a damaged file, too large a picture and too many
 * bytes apart. Whole images from the peers helpers cover the decoding itself.
 */
#include "media/LogoImage.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "peers/ImageFiles.hpp"

namespace quelvo {
namespace {

using peers::solidJpeg;
using peers::solidPng;

std::string bigEndian(std::uint32_t value, int bytes) {
    std::string out;
    // Takes the highest byte first and drops bits beyond the asked width: 300 in 2 bytes is 0x01
    // 0x2c.
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>(value >> (8 * i) & 0xff));
    return out;
}

std::string pngHead(std::uint32_t width, std::uint32_t height, std::string_view chunk = "IHDR") {
    // The length 13 covers width, height and the five bytes after them; no checksum follows.
    // Explicit string lengths keep the zero bytes, which would otherwise end the literal.
    return std::string("\x89PNG\r\n\x1a\n", 8) + bigEndian(13, 4) + std::string(chunk) +
           bigEndian(width, 4) + bigEndian(height, 4) + std::string("\x08\x06\0\0\0", 5);
}

std::string jpegSegment(std::uint8_t marker, std::string_view content) {
    // A JPEG segment length includes its own two bytes, hence the + 2.
    return std::string("\xff") + static_cast<char>(marker) +
           bigEndian(static_cast<std::uint32_t>(content.size() + 2), 2) + std::string(content);
}

std::string jpegHead(std::uint32_t width, std::uint32_t height, std::uint8_t sof = 0xc0) {
    // JPEG stores the height before the width, the reverse of PNG.
    const std::string frame =
        "\x08" + bigEndian(height, 2) + bigEndian(width, 2) + std::string("\x01\x01\x11\x00", 4);
    // The 0xc4 segment is a table whose marker lies among the frame markers. Read as a frame, its
    // text would give a size far over the limit, so the reader has to skip it to find the real
    // one.
    return std::string("\xff\xd8") +
           jpegSegment(0xe0, std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14)) +
           jpegSegment(0xc4, "table") + jpegSegment(sof, frame);
}

using Header = LogoImage::Header;
using Format = LogoImage::Format;

TEST(LogoImage, ReadsTheSizeFromTheHeader) {
    struct Case {
        std::string file;
        std::optional<Header> header;
        std::optional<LogoImageError> error;
    };
    // Each side may be 1 to 4096. Both sides at 0xffffffff would multiply to 1 in 32 bits, so a
    // check of the product could be fooled. A scan before the frame header ends the search,
    // cutting the JPEG at 30 bytes leaves just the first byte of its frame segment, and a segment
    // length of 1 cannot even cover itself. Too many bytes are refused although the header is
    // good.
    const Case cases[] = {
        {pngHead(1, 1), Header{Format::png, 1, 1}, std::nullopt},
        {pngHead(4096, 4096), Header{Format::png, 4096, 4096}, std::nullopt},
        {pngHead(4097, 1), std::nullopt, LogoImageError::tooLarge},
        {pngHead(1, 4097), std::nullopt, LogoImageError::tooLarge},
        {pngHead(0xffffffff, 0xffffffff), std::nullopt, LogoImageError::tooLarge},
        {pngHead(0, 5), std::nullopt, LogoImageError::damaged},
        {pngHead(5, 5, "IDAT"), std::nullopt, LogoImageError::damaged},
        {pngHead(5, 5).substr(0, 20), std::nullopt, LogoImageError::damaged},
        {jpegHead(16, 8), Header{Format::jpeg, 16, 8}, std::nullopt},
        {jpegHead(300, 200, 0xc2), Header{Format::jpeg, 300, 200}, std::nullopt},
        {jpegHead(4097, 8), std::nullopt, LogoImageError::tooLarge},
        {jpegHead(16, 0), std::nullopt, LogoImageError::damaged},
        {std::string("\xff\xd8") + jpegSegment(0xda, "scan") + jpegHead(16, 8).substr(2),
         std::nullopt, LogoImageError::damaged},
        {jpegHead(16, 8).substr(0, 30), std::nullopt, LogoImageError::damaged},
        {std::string("\xff\xd8\xff\xe0\x00\x01", 6), std::nullopt, LogoImageError::damaged},
        {"GIF89a\x01\x00\x01\x00", std::nullopt, LogoImageError::notPngOrJpeg},
        {"<svg xmlns='http://www.w3.org/2000/svg'/>", std::nullopt, LogoImageError::notPngOrJpeg},
        {"", std::nullopt, LogoImageError::notPngOrJpeg},
        {pngHead(8, 8) + std::string(LogoImage::maxBytes, '\0'), std::nullopt,
         LogoImageError::tooManyBytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.substr(0, 40));
        if (c.header) {
            EXPECT_EQ(LogoImage::inspect(asBytes(c.file)), *c.header);
            continue;
        }
        try {
            LogoImage::inspect(asBytes(c.file));
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const CodedError<LogoImageError>& error) {
            EXPECT_EQ(error.code(), *c.error);
        }
    }
}

struct Argb {
    unsigned a, r, g, b;
};

Argb channels(std::uint32_t pixel) {
    // Alpha sits in the top byte, then red, green and blue.
    return {pixel >> 24, pixel >> 16 & 0xff, pixel >> 8 & 0xff, pixel & 0xff};
}

TEST(LogoImage, DecodesPngWithPremultipliedAlpha) {
    const std::string file = solidPng("6x4");
    const LogoImage image = LogoImage::decode(asBytes(file));
    ASSERT_EQ(image.width(), 6u);
    ASSERT_EQ(image.height(), 4u);
    ASSERT_EQ(image.pixels().size(), 24u);
    // Index 7 in rows of 6 is row 1, column 1. Its colour 51, 102, 204 is scaled by alpha 128 /
    // 255 to about 25, 51, 102; the tolerance of 1 allows for rounding.
    const Argb pixel = channels(image.pixels()[7]);
    EXPECT_EQ(pixel.a, 128u);
    EXPECT_NEAR(pixel.r, 51 * 128 / 255, 1);
    EXPECT_NEAR(pixel.g, 102 * 128 / 255, 1);
    EXPECT_NEAR(pixel.b, 204 * 128 / 255, 1);
}

TEST(LogoImage, DecodesJpegAsOpaque) {
    const std::string file = solidJpeg("16x8");
    const LogoImage image = LogoImage::decode(asBytes(file));
    ASSERT_EQ(image.width(), 16u);
    ASSERT_EQ(image.height(), 8u);
    const Argb pixel = channels(image.pixels()[3 * 16 + 5]);
    EXPECT_EQ(pixel.a, 255u);
    // JPEG is lossy, so colours may be a few steps off, but alpha must be exactly 255.
    EXPECT_NEAR(pixel.r, 0xcc, 8);
    EXPECT_NEAR(pixel.g, 0x20, 8);
    EXPECT_NEAR(pixel.b, 0x20, 8);
}

TEST(LogoImage, RefusesATruncatedFile) {
    for (const std::string& file : {solidPng("64x64"), solidJpeg("64x64")}) {
        // Half a file must be refused as damaged, not returned as a partly filled picture.
        const std::string cut = file.substr(0, file.size() / 2);
        try {
            LogoImage::decode(asBytes(cut));
            ADD_FAILURE() << "accepted";
        } catch (const CodedError<LogoImageError>& error) {
            EXPECT_EQ(error.code(), LogoImageError::damaged);
        }
    }
}

// A chunk that announces more than the file holds is refused before the PNG reader makes room
// for what it announces: a 290-byte logo once announced a text of 1.7 GB after its pixels.
TEST(LogoImage, RefusesAPngChunkLongerThanTheFile) {
    const std::string file = solidPng("6x4");
    const std::size_t end = file.size() - 12;  // the end chunk: length, "IEND", checksum
    ASSERT_EQ(file.substr(end + 4, 4), "IEND");
    // Puts a text chunk before the end chunk. The announced length is independent of the data
    // really written, and the checksum is four filler bytes.
    const auto withChunk = [&](std::uint32_t length, std::string_view data) {
        std::string chunk;
        for (int shift = 24; shift >= 0; shift -= 8) chunk += char(length >> shift);
        chunk += "tEXt" + std::string(data) + "CRC!";
        return file.substr(0, end) + chunk + file.substr(end);
    };
    const std::string_view text = "Comment: cut short";
    // One byte more than the text and the end chunk after it.
    const auto justPastTheEnd = std::uint32_t(text.size() + 12 + 1);
    // The smallest case announces 18 + 12 + 1 = 31 bytes, which with a 4-byte checksum needs 35,
    // while 34 are left: 18 of text, 4 of checksum and 12 of end chunk. 0x7fffffff is the longest
    // chunk PNG allows.
    for (const std::uint32_t length : {1'819'243'045u, 0x7fffffffu, justPastTheEnd}) {
        try {
            LogoImage::decode(asBytes(withChunk(length, text)));
            ADD_FAILURE() << "accepted a chunk of " << length << " bytes";
        } catch (const CodedError<LogoImageError>& error) {
            EXPECT_EQ(error.code(), LogoImageError::damaged) << length;
        }
    }
    // Cut off before its end chunk, a file is damaged too; with all its chunks it decodes.
    EXPECT_THROW(LogoImage::decode(asBytes(file.substr(0, end))), CodedError<LogoImageError>);
    // Shows that the unchanged file is good, so the refusals above come from the added chunk or
    // the cut.
    EXPECT_EQ(LogoImage::decode(asBytes(file)).width(), 6u);
}

}  // namespace
}  // namespace quelvo
