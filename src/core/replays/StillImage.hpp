#pragma once

#include <cstdint>
#include <filesystem>

#include "media/ProgramFrame.hpp"

namespace quelvo {

// Pictures as program stills: a dropped JPEG or PNG turned upright and fitted, centred, on
// 1280x720 black as a PNG of its own; and such a PNG loaded as a program frame. Both run on the
// caller's thread and throw QuelvoError with the operator's text.
class StillImage {
  public:
    // A picture declaring more pixels is refused from its header, before anything is decoded:
    // a 48-megapixel phone photo passes, and a decoded picture stays within some 200 MB.
    static constexpr std::uint64_t maximumPixels = 50'000'000;
    static constexpr std::uintmax_t maximumBytes = 200 * 1024 * 1024;

    // Whether the name ends in ".png", ".jpg" or ".jpeg", in any letter case.
    static bool isPictureName(const std::filesystem::path& file);
    // Writes "Still-<UUID>.png" into `folder` and returns its path.
    static std::filesystem::path prepare(const std::filesystem::path& source,
                                         const std::filesystem::path& folder);
    // The 1280x720 picture of a prepared still.
    static FrameRef frame(const std::filesystem::path& still);
};

}  // namespace quelvo
