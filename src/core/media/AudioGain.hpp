#pragma once

#include <span>

#include "media/AudioLevel.hpp"

namespace quelvo {

// The one gain-and-clamp routine of program audio.
namespace AudioGain {

// Gains are limited to -60...+12 dB; below -60 dB (or NaN) acts as -60 dB, only `muted`
// silences. Non-finite samples become 0 and do not count towards the input peak.
AudioLevel apply(std::span<float> samples, float decibels, bool muted);

// Multiplies by `factor`, counts and clamps to -1...+1 in one pass; shared with the mix.
AudioLevel scaleAndClamp(std::span<float> samples, float factor);

float factor(float decibels, bool muted);

}  // namespace AudioGain

}  // namespace quelvo
