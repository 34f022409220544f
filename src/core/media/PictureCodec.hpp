#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/ByteEncoding.hpp"
#include "media/LibavPointers.hpp"
#include "media/PictureHeader.hpp"

namespace quelvo {

// PNG and JPEG pictures decoded in full, turned upright, resampled and encoded as PNG again:
// what the program's stills and the team library's logos share.
struct PictureCodec {
    // The file's one picture, decoded in full (never a thumbnail stored inside it); none when
    // the decoder refuses it or it is not the size its header declares. Check the header's
    // size first: this allocates the pixels.
    static FramePtr decode(ByteView file, const PictureHeader& header, std::uint64_t maximumPixels);

    // `frame` resampled to `toWidth` x `toHeight` BGRA rows of `stride` bytes at `out`.
    static bool resample(const AVFrame& frame, int toWidth, int toHeight, std::uint8_t* out,
                         int stride);

    // Orientations 5 to 8 turn the picture by a quarter.
    static bool turnsSides(int orientation) { return orientation >= 5; }

    // The picture turned upright by its EXIF `orientation` and resampled to `width` x `height`
    // (the upright sides), as BGRA rows without padding; none when resampling fails.
    static std::optional<std::vector<std::uint8_t>> upright(const AVFrame& picture, int orientation,
                                                            int width, int height);

    // The PNG file of `width` x `height` RGBA rows without padding; none when encoding fails.
    static std::optional<std::string> png(const std::uint8_t* rgba, int width, int height);
};

}  // namespace quelvo
