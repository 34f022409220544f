#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace quelvo {

// Audio as a capture stream delivered it, with the format it declares.
struct CapturedAudioBuffer {
    int sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 0;
    bool floatSamples = false;
    bool interleaved = true;
    std::vector<std::uint8_t> bytes;

    // The interleaved 48 kHz stereo float samples, or none when the buffer is in another format
    // or its bytes are not a whole number of sample frames.
    std::optional<std::vector<float>> programSamples() const;
};

}  // namespace quelvo
