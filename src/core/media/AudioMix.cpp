/*
 * Copies the longer input, adds the shorter one onto its start, and lets AudioGain clamp and
 * measure the sum in place.
 */
#include "media/AudioMix.hpp"

#include <algorithm>

#include "media/AudioGain.hpp"

namespace quelvo {

std::pair<std::vector<float>, AudioLevel> AudioMix::sum(std::span<const float> first,
                                                        std::span<const float> second) {
    const auto& longer = first.size() >= second.size() ? first : second;
    const auto& shorter = first.size() >= second.size() ? second : first;
    std::vector<float> result(longer.begin(), longer.end());
    // Blocks of a fixed width, which the compiler turns into vector adds; then the remainder.
    constexpr std::size_t width = 8;
    std::size_t index = 0;
    // With 19 shorter samples the blocks cover 0 to 15 and the next loop 16 to 18.
    for (; index + width <= shorter.size(); index += width) {
        for (std::size_t lane = 0; lane < width; ++lane)
            result[index + lane] += shorter[index + lane];
    }
    for (; index < shorter.size(); ++index) result[index] += shorter[index];
    // 0.8 + 0.7 arrives as 1.5, leaves as 1.0 and counts as clipped.
    const AudioLevel level = AudioGain::scaleAndClamp(result, 1.0f);
    return {std::move(result), level};
}

}  // namespace quelvo
