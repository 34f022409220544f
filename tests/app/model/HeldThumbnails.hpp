#pragma once

#include <filesystem>

#include "HeldCalls.hpp"
#include "replays/ReplayThumbnail.hpp"

namespace quelvo::model_test {

// Thumbnail reads the test answers; each call's argument is the file, then " still" for a
// picture file.
struct HeldThumbnails {
    // Reads as the model's thumbnail reader does, held until the test answers.
    Task<ReplayThumbnail> read(std::filesystem::path file, bool still);
    HeldCalls<ReplayThumbnail> reads;
};

}  // namespace quelvo::model_test
