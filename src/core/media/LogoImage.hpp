#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/ByteEncoding.hpp"
#include "base/CodedError.hpp"
#include "media/PictureHeader.hpp"

namespace quelvo {

enum class LogoImageError {
    tooManyBytes,
    notPngOrJpeg,
    tooLarge,
    damaged,
};

std::string_view describe(LogoImageError code);

// A team logo: PNG or JPEG files only, at most 5 MiB and 4096 pixels on each side. The size is
// read from the file's header before anything is decoded, so a small file that announces a huge
// image never gets its pixels allocated. Every reader of logos goes through here.
class LogoImage {
  public:
    static constexpr std::size_t maxBytes = 5 * 1024 * 1024;
    static constexpr std::uint32_t maxSide = 4096;

    using Format = PictureHeader::Format;

    struct Header {
        Format format;
        std::uint32_t width;
        std::uint32_t height;

        friend bool operator==(const Header&, const Header&) = default;
    };

    // Format and size from the header alone; throws CodedError<LogoImageError>.
    static Header inspect(ByteView file);

    // The decoded pixels; inspects first, then throws CodedError<LogoImageError> as well.
    static LogoImage decode(ByteView file);

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    // Premultiplied ARGB, one 32-bit word per pixel in native byte order (Cairo's ARGB32),
    // rows of `width` pixels without padding.
    const std::vector<std::uint32_t>& pixels() const { return pixels_; }

  private:
    LogoImage(std::uint32_t width, std::uint32_t height, std::vector<std::uint32_t> pixels)
        : width_(width), height_(height), pixels_(std::move(pixels)) {}

    static LogoImage decodePng(ByteView file, const Header& header);
    static LogoImage decodeJpeg(ByteView file, const Header& header);

    std::uint32_t width_;
    std::uint32_t height_;
    std::vector<std::uint32_t> pixels_;
};

}  // namespace quelvo
