#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "media/MediaTime.hpp"

namespace quelvo {

// How a block of captured or produced audio is laid out.
struct AudioStreamFormat {
    enum class Encoding { linearPCM, other };

    Encoding encoding = Encoding::linearPCM;
    double sampleRate = 0;
    std::uint32_t channelsPerFrame = 0;
    std::uint32_t bitsPerChannel = 0;
    std::uint32_t bytesPerFrame = 0;
    bool isFloat = false;
    bool isNonInterleaved = false;
    bool isPacked = false;
};

// A block of audio as it travels between capture, engine and recorder: a format, the number
// of sample frames the producer declares, the bytes that actually arrived and a time stamp.
struct AudioSampleBuffer {
    std::optional<AudioStreamFormat> format;
    std::int64_t sampleFrames = 0;
    std::optional<std::vector<std::byte>> data;
    MediaTime presentationTime;
};

}  // namespace quelvo
