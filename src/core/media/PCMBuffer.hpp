#pragma once

#include <optional>
#include <span>
#include <vector>

#include "media/AudioSampleBuffer.hpp"

namespace quelvo {

// Conversion between program audio (interleaved stereo float arrays) and sample buffers.
namespace PCMBuffer {

// The interleaved floats of a buffer in the program's audio format, or nothing for another
// format or for a block whose bytes are not exactly 8 per declared sample frame.
std::optional<std::vector<float>> samples(const AudioSampleBuffer& buffer);

// A buffer of count / 2 sample frames stamped `time`; throws QuelvoError "Invalid stereo PCM
// buffer" for an empty or odd-length array.
AudioSampleBuffer make(std::span<const float> samples, MediaTime time);

AudioStreamFormat programFormat();

}  // namespace PCMBuffer

}  // namespace quelvo
