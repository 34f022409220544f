#pragma once

#include <cstdint>
#include <span>

namespace quelvo {

// The 880 Hz beep of amplitude 0.18 in the first 0.1 s of every program second, phase
// continuous from tick 0; it stands in for a missing commentary input.
namespace TestTone {

// Writes one tick of the tone into interleaved stereo `samples` (1600 frames for a tick).
void fill(std::span<float> samples, std::int64_t tick);

}  // namespace TestTone

}  // namespace quelvo
