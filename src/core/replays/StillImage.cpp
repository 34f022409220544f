/*
 * Makes a 1280x720 PNG out of a picture chosen by the operator, and loads such a PNG back as a
 * program frame. prepare reads the file, checks its header, decodes it, draws it on a black canvas
 * and writes the result under a new name. frame takes that path and accepts just the form that
 * prepare writes. Failures of reading, decoding and drawing are turned into QuelvoError with a
 * text that fits the step.
 */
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
#include "media/PictureCodec.hpp"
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
    // The size is checked before the buffer is allocated, so an oversized file costs no memory.
    if (error || size > limit || !std::filesystem::is_regular_file(path))
        throw QuelvoError(failure);
    std::ifstream input(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(size);
    // This one check covers a file that could not be opened and one that became shorter since its
    // size was taken.
    if (!input.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size))) {
        throw QuelvoError(failure);
    }
    return bytes;
}

struct Fit {
    int width = 0;
    int height = 0;
};

// Reduced to at most 1280 on its largest side, then scaled by the smaller of 1280 ÷ width and
// 720 ÷ height.
Fit fitted(double uprightWidth, double uprightHeight) {
    // For 4000x3000 the first step gives 1280x960 and the scale is min(1, 0.75), so the result is
    // 960x720. A small 100x50 picture is enlarged by 12.8 to 1280x640.
    const double reduce = std::min(1.0, 1280.0 / std::max(uprightWidth, uprightHeight));
    const double w = uprightWidth * reduce;
    const double h = uprightHeight * reduce;
    const double scale = std::min(1280.0 / w, 720.0 / h);
    // A very thin picture would round to nothing: 10000x1 comes to 1280x0.128, and the clamp makes
    // that one row. The upper bound keeps the copy in `composed` inside the canvas.
    return {std::clamp(int(std::lround(w * scale)), 1, width),
            std::clamp(int(std::lround(h * scale)), 1, height)};
}

// The upright, fitted picture centred on opaque black, as RGBA rows of 1280 pixels.
std::vector<std::uint8_t> composed(const AVFrame& picture, int orientation) {
    // The fit is worked out for the upright picture, so width and height change places when the
    // orientation turns it by a quarter.
    const Fit fit = PictureCodec::turnsSides(orientation) ? fitted(picture.height, picture.width)
                                                          : fitted(picture.width, picture.height);
    const std::optional<std::vector<std::uint8_t>> shown =
        PictureCodec::upright(picture, orientation, fit.width, fit.height);
    if (!shown) throw QuelvoError(invalidImage);
    std::vector<std::uint8_t> canvas(std::size_t(width) * height * 4, 0);
    // An odd remainder puts the extra column on the right: a width of 961 leaves 159 columns on
    // the left and 160 on the right.
    const int left = (width - fit.width) / 2;
    const int top = (height - fit.height) / 2;
    for (int y = 0; y < height; ++y) {
        // The canvas starts as zeros, which is black but transparent; setting the fourth byte
        // makes it opaque. The copy below leaves that byte alone.
        for (int x = 0; x < width; ++x) canvas[(std::size_t(y) * width + x) * 4 + 3] = 255;
    }
    for (int y = 0; y < fit.height; ++y) {
        for (int x = 0; x < fit.width; ++x) {
            const std::uint8_t* bgra = &(*shown)[(std::size_t(y) * fit.width + x) * 4];
            std::uint8_t* rgba = &canvas[(std::size_t(top + y) * width + left + x) * 4];
            // Drawn over black: each colour weighted by its coverage.
            const unsigned alpha = bgra[3];
            // Red and blue change places between the two layouts. Adding 127 rounds to the nearest
            // value: 200 at alpha 128 gives (25600 + 127) / 255 = 100.
            rgba[0] = std::uint8_t((bgra[2] * alpha + 127) / 255);
            rgba[1] = std::uint8_t((bgra[1] * alpha + 127) / 255);
            rgba[2] = std::uint8_t((bgra[0] * alpha + 127) / 255);
        }
    }
    return canvas;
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
    // The product is taken in 64 bits, since 65536 x 65536 would wrap to 0 in 32 bits and pass the
    // limit.
    if (header.animated || std::uint64_t(header.width) * header.height > maximumPixels) {
        throw QuelvoError(invalidImage);
    }
    const FramePtr picture = PictureCodec::decode(file, header, maximumPixels);
    if (!picture) throw QuelvoError(invalidImage);
    std::vector<std::uint8_t> canvas;
    // The canvas and the scaled picture are large allocations, so running out of memory here
    // becomes a message to the operator.
    try {
        canvas = composed(*picture, header.orientation);
    } catch (const std::bad_alloc&) {
        throw QuelvoError("Cannot prepare this image.");
    }
    const std::optional<std::string> png = PictureCodec::png(canvas.data(), width, height);
    if (!png) throw QuelvoError("Image could not be saved. The current selection is unchanged.");
    std::filesystem::create_directories(folder);
    // The random name keeps an earlier still from being overwritten while a selection may refer to
    // it.
    const std::filesystem::path output = folder / ("Still-" + Uuid::random().upperText() + ".png");
    try {
        AtomicFile::write(output, *png);
    } catch (const FileError&) {
        throw QuelvoError("Image could not be saved. The current selection is unchanged.");
    }
    return output;
}

FrameRef StillImage::frame(const std::filesystem::path& still) {
    const std::vector<std::uint8_t> file = contentOf(still, maximumBytes, unavailableStill);
    const PictureHeader header = headerOrFail(file, unavailableStill);
    // A still from prepare has exactly this form. Anything else under that path has been replaced
    // or changed and is refused before decoding.
    if (header.format != PictureHeader::Format::png || header.animated ||
        header.width != std::uint32_t(width) || header.height != std::uint32_t(height)) {
        throw QuelvoError(unavailableStill);
    }
    const FramePtr picture = PictureCodec::decode(file, header, maximumPixels);
    if (!picture) throw QuelvoError(unavailableStill);
    std::shared_ptr<ProgramFrame> frame;
    try {
        frame = std::make_shared<ProgramFrame>(width, height);
    } catch (const std::bad_alloc&) {
        throw QuelvoError("Cannot prepare image frame.");
    }
    // Scales straight into the frame's own memory, with the frame's row length, which may differ
    // from width times four. No orientation is applied, because prepare has already turned the
    // picture.
    if (!PictureCodec::resample(*picture, width, height,
                                reinterpret_cast<std::uint8_t*>(frame->bytes().data()),
                                int(frame->bytesPerRow()))) {
        throw QuelvoError("Cannot prepare image frame.");
    }
    return frame;
}

}  // namespace quelvo
