#include "media/AudioGain.hpp"

#include <algorithm>
#include <cmath>

namespace quelvo {

float AudioGain::factor(float decibels, bool muted) {
    if (muted) return 0.0f;
    if (!(decibels >= -60.0f)) return 0.001f;
    return std::pow(10.0f, std::min(decibels, 12.0f) / 20.0f);
}

AudioLevel AudioGain::scaleAndClamp(std::span<float> samples, float factor) {
    AudioLevel level;
    for (float& sample : samples) {
        float value = sample;
        if (!std::isfinite(value)) {
            value = 0.0f;
        } else {
            level.inputPeak = std::max(level.inputPeak, std::fabs(value));
        }
        const float product = value * factor;
        if (std::fabs(product) > 1.0f) ++level.clippedSamples;
        sample = std::clamp(product, -1.0f, 1.0f);
        level.outputPeak = std::max(level.outputPeak, std::fabs(sample));
    }
    return level;
}

AudioLevel AudioGain::apply(std::span<float> samples, float decibels, bool muted) {
    return scaleAndClamp(samples, factor(decibels, muted));
}

}  // namespace quelvo
