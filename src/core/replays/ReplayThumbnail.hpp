#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace quelvo {

// Why a replay file gave no thumbnail.
class ReplayThumbnailError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A small picture of a replay file for the operator's controls. Reading blocks on the file:
// call it on a worker.
class ReplayThumbnail {
  public:
    static constexpr int maxWidth = 640;
    static constexpr int maxHeight = 360;

    // The movie's frame at time zero, turned upright as its display matrix says and fitted
    // within 640x360 (never enlarged). Only MOV and MP4 files are opened. Throws
    // ReplayThumbnailError.
    static ReplayThumbnail ofMovie(const std::filesystem::path& file);
    // A JPEG or PNG still as it is, under the limits of every picture the program draws (5 MiB,
    // 4096 pixels a side). Throws ReplayThumbnailError, FileError or CodedError<LogoImageError>.
    static ReplayThumbnail ofStill(const std::filesystem::path& file);

    ReplayThumbnail(int width, int height, std::vector<std::uint32_t> pixels)
        : width_(width), height_(height), pixels_(std::move(pixels)) {}

    int width() const { return width_; }
    int height() const { return height_; }
    // Premultiplied ARGB in native byte order (Cairo's ARGB32), rows of `width` pixels.
    const std::vector<std::uint32_t>& pixels() const { return pixels_; }

  private:
    int width_;
    int height_;
    std::vector<std::uint32_t> pixels_;
};

}  // namespace quelvo
