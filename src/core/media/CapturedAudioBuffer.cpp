/*
 * Turns captured bytes into program samples by checking the declared format and copying them
 * unchanged, with no resampling or remixing.
 */
#include "media/CapturedAudioBuffer.hpp"

#include <cstring>

namespace quelvo {

std::optional<std::vector<float>> CapturedAudioBuffer::programSamples() const {
    constexpr std::size_t bytesPerFrame = 2 * sizeof(float);
    if (sampleRate != 48000 || channels != 2 || bitsPerSample != 32 || !floatSamples ||
        !interleaved) {
        return std::nullopt;
    }
    // At 8 bytes a frame, 4096 bytes give 1024 floats, while 4100 bytes give none.
    if (bytes.empty() || bytes.size() % bytesPerFrame != 0) return std::nullopt;
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), bytes.size());
    return samples;
}

}  // namespace quelvo
