#pragma once

#include <cstdint>
#include <vector>

struct AVStream;

namespace quelvo {

struct MovVideoTrack {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t fps = 0;                     // also the track's time units per second
    std::vector<std::uint8_t> parameterSets;  // Annex B SPS and PPS
};

struct MovAudioTrack {
    std::int32_t sampleRate = 0;
    std::int32_t channels = 0;
    std::int32_t frameSize = 0;
    std::int32_t initialPadding = 0;
    std::vector<std::uint8_t> audioSpecificConfig;
};

// A new stream of a movie being written, described as an H.264 or an AAC track. Throws
// std::bad_alloc when the description cannot be copied.
void describeTrack(AVStream& stream, const MovVideoTrack& video);
void describeTrack(AVStream& stream, const MovAudioTrack& audio);

}  // namespace quelvo
