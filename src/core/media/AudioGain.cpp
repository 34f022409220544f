#include "media/AudioGain.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace quelvo {
namespace {

// Four samples at a time in the compiler's portable vectors (SSE2 or NEON); the remainder takes
// the same steps one sample at a time, so the result does not depend on where a sample falls.
using Floats = float __attribute__((vector_size(16)));
using Bits = std::uint32_t __attribute__((vector_size(16)));
constexpr std::size_t lanes = sizeof(Floats) / sizeof(float);

constexpr std::uint32_t magnitudeMask = 0x7fff'ffffu;
constexpr std::uint32_t infinityBits = 0x7f80'0000u;
constexpr std::uint32_t oneBits = 0x3f80'0000u;

// For non-negative floats the order of their bits as integers is their order as numbers, so
// the peaks are integer maxima of |sample|'s bits, free of the NaN cases float maxima have.
struct Peaks {
    std::uint32_t input = 0;
    std::uint32_t output = 0;
    std::uint32_t clipped = 0;
};

template <typename Sample, typename Mask>
Sample scaleOne(Sample sample, Sample factor, Mask& inputPeak, Mask& outputPeak, Mask& clipped) {
    const Mask magnitude = std::bit_cast<Mask>(sample) & magnitudeMask;
    // Non-finite samples become silence and do not count towards the input peak.
    const Sample value = magnitude < infinityBits ? sample : Sample{};
    const Mask valueMagnitude = std::bit_cast<Mask>(value) & magnitudeMask;
    inputPeak = valueMagnitude > inputPeak ? valueMagnitude : inputPeak;
    const Sample product = value * factor;
    const Mask productMagnitude = std::bit_cast<Mask>(product) & magnitudeMask;
    clipped += productMagnitude > oneBits ? Mask{} + 1 : Mask{};
    const Sample limited =
        product > 1.0f ? Sample{} + 1.0f : (product < -1.0f ? Sample{} - 1.0f : product);
    const Mask limitedMagnitude = std::bit_cast<Mask>(limited) & magnitudeMask;
    outputPeak = limitedMagnitude > outputPeak ? limitedMagnitude : outputPeak;
    return limited;
}

}  // namespace

float AudioGain::factor(float decibels, bool muted) {
    if (muted) return 0.0f;
    if (!(decibels >= -60.0f)) return 0.001f;
    return std::pow(10.0f, std::min(decibels, 12.0f) / 20.0f);
}

AudioLevel AudioGain::scaleAndClamp(std::span<float> samples, float factor) {
    float* const data = samples.data();
    const std::size_t count = samples.size();
    const std::size_t whole = count - count % lanes;
    Bits inputPeaks{}, outputPeaks{}, clippedLanes{};
    const Floats factors = Floats{} + factor;
    for (std::size_t index = 0; index < whole; index += lanes) {
        Floats block;
        std::memcpy(&block, data + index, sizeof block);
        block = scaleOne(block, factors, inputPeaks, outputPeaks, clippedLanes);
        std::memcpy(data + index, &block, sizeof block);
    }
    Peaks peaks;
    for (std::size_t lane = 0; lane < lanes; ++lane) {
        peaks.input = std::max(peaks.input, inputPeaks[lane]);
        peaks.output = std::max(peaks.output, outputPeaks[lane]);
        peaks.clipped += clippedLanes[lane];
    }
    for (std::size_t index = whole; index < count; ++index) {
        data[index] = scaleOne(data[index], factor, peaks.input, peaks.output, peaks.clipped);
    }
    return {std::bit_cast<float>(peaks.input), std::bit_cast<float>(peaks.output),
            std::int64_t(peaks.clipped)};
}

AudioLevel AudioGain::apply(std::span<float> samples, float decibels, bool muted) {
    return scaleAndClamp(samples, factor(decibels, muted));
}

}  // namespace quelvo
