#pragma once

#include <cstdint>
#include <string_view>

#include "base/ByteEncoding.hpp"
#include "base/CodedError.hpp"

namespace quelvo {

enum class PictureHeaderError { notPngOrJpeg, damaged };

std::string_view describe(PictureHeaderError code);

// What a PNG or JPEG file says about itself before any pixel is decoded: the format by content
// (whatever the file's name), the size it declares, how it is to be turned upright and whether
// it holds more than one picture. Every reader of dropped pictures checks this first, so that a
// small file that announces a huge picture never gets its pixels allocated.
struct PictureHeader {
    enum class Format { png, jpeg };

    Format format = Format::png;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // The EXIF orientation, 1 (upright) to 8; 1 where the file names none.
    int orientation = 1;
    // An animated PNG announces more than one frame.
    bool animated = false;

    // Throws CodedError<PictureHeaderError>.
    static PictureHeader read(ByteView file);
};

}  // namespace quelvo
