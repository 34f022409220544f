#include "media/AudioMix.hpp"

#include <algorithm>

#include "media/AudioGain.hpp"

namespace quelvo {

std::pair<std::vector<float>, AudioLevel> AudioMix::sum(std::span<const float> first,
                                                        std::span<const float> second) {
    const auto& longer = first.size() >= second.size() ? first : second;
    const auto& shorter = first.size() >= second.size() ? second : first;
    std::vector<float> result(longer.begin(), longer.end());
    for (std::size_t index = 0; index < shorter.size(); ++index) result[index] += shorter[index];
    const AudioLevel level = AudioGain::scaleAndClamp(result, 1.0f);
    return {std::move(result), level};
}

}  // namespace quelvo
